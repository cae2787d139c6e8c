import { spawnSync } from 'node:child_process';
import {
  chmodSync,
  chownSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  statSync,
} from 'node:fs';
import { readFile } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { afterAll, beforeAll, describe, expect } from 'vitest';
import { testWith } from '../support/fixtures';
import { FuseAccess, fuseDevice, OrdinaryUser, ownerOf, testAccount } from '../support/ordinary-user';
import { until } from '../support/sandbox';
import { startWebDav } from '../support/servers';

// Users mount as themselves, and root passes every check of who owns a file, a process or a port. So the suite, as
// root, makes an account that is no one's and lets it open the device of FUSE while these tests run.
const account = testAccount();
const test = testWith(() => new OrdinaryUser(account));
const fuseSettings = readFileSync('/etc/fuse.conf', 'utf8');
let fuse: FuseAccess | undefined;

beforeAll(async () => {
  // A user mounts and unmounts through fusermount3, which has root's rights to do it.
  const helper = spawnSync('sh', ['-c', 'command -v fusermount3'], { encoding: 'utf8' }).stdout.trim();
  expect(helper, 'fusermount3 is on PATH').not.toBe('');
  const { uid, mode } = statSync(helper);
  expect({ uid, setuid: (mode & 0o4000) !== 0 }, `${helper} is setuid root`).toEqual({
    uid: 0,
    setuid: true,
  });
  fuse = await FuseAccess.grant(account);
});

afterAll(async () => {
  expect(readFileSync('/etc/fuse.conf', 'utf8')).toBe(fuseSettings);
  if (fuse === undefined) return;
  await fuse.revoke();
  expect(fuseDevice()).toBe(fuse.before);
});

describe('a user who is not root', () => {
  test('saves, connects, mounts, inspects, unmounts with uploads waiting, sends them, and deletes', async ({
    user,
  }) => {
    const app = user.start({ timeLimits: { uploads: 2000 } });
    const server = await startWebDav(user);
    const profile = await user.draft(server.profile);
    const { id, target } = profile;
    expect(await app.act('save_profile', { profile })).toMatchObject({ success: true });
    expect(await app.act('connect_velto', { profile })).toMatchObject({ success: true });
    expect(await app.act('mount_profile', { id })).toMatchObject({ message: "Mounted 'Photos'." });

    // rclone is this user's, mounted for it alone, and runs in the suite's own network.
    const [rclone, ...others] = user.rclone('mount');
    expect(others).toEqual([]);
    expect(ownerOf(rclone.pid)).toBe(account.uid);
    expect(readlinkSync(`/proc/${rclone.pid}/ns/net`)).toBe(readlinkSync('/proc/self/ns/net'));
    expect(mountOptions(target)).toContain(`user_id=${account.uid}`);

    expect((await app.call('load_dashboard')).mounts).toContainEqual(
      expect.objectContaining({ target, fsType: 'fuse.rclone' }),
    );
    const status = await app.act('show_vfs_cache_status', { id });
    expect(status).toMatchObject({ success: true, message: "VFS cache status loaded for 'Photos'." });
    expect(JSON.parse(status.stdout).diskCache).toMatchObject({ uploadsQueued: 0, uploadsInProgress: 0 });

    // What Velto and its rclone keep is the user's, and Velto's folder, with the mount's login and the secrets of the
    // remotes in it, is for no one else's eyes.
    for (const folder of [user.configDir, user.path('.cache/rclone')])
      expect(new Set(within(folder).map((path) => lstatSync(path).uid)), folder).toEqual(
        new Set([account.uid]),
      );
    const open = within(user.configDir).filter((path) => (lstatSync(path).mode & 0o077) !== 0);
    expect(open).toEqual([]);
    expect(within(user.configDir).map((path) => basename(path))).toContain(`mount-velto-${id}.login`);

    // A folder that the storage gained shows once the view is refreshed.
    mkdirSync(server.fileOf('new'));
    expect(user.list(target)).toEqual([]);
    expect(await app.act('refresh_remote_view', { id })).toMatchObject({
      success: true,
      message: "Remote view refreshed for 'Photos'.",
    });
    expect(user.list(target)).toEqual(['new']);

    const files = ['early.txt', 'late.txt'];
    const contentOf = (name: string) => `${name} is worth keeping`;
    await server.stop();
    for (const name of files) user.writeAsUser(join(target, name), contentOf(name));
    expect(await app.act('unmount_target', { target })).toMatchObject({
      success: true,
      message: 'Unmount completed, but 2 upload(s) are still waiting; they will be sent at the next mount.',
    });
    expect(user.mounts()).toEqual([]);
    // So that the uploads that arrive can only be the next mount's.
    await until('the old rclone to end', () => user.rclone('mount').length === 0);

    // One file is read as soon as the folder is mounted again, the other only once the storage has both.
    await server.start();
    expect(await app.act('mount_profile', { id })).toMatchObject({
      success: true,
      message: expect.stringMatching(/^Mounted 'Photos'/),
    });
    expect(user.list(target)).toEqual([...files, 'new']);
    expect(user.read(join(target, 'early.txt'))).toBe(contentOf('early.txt'));
    for (const name of files) {
      const onServer = () => readFile(server.fileOf(name), 'utf8').catch(() => '');
      await until(`the upload of ${name}`, async () => (await onServer()) === contentOf(name));
    }
    for (const name of files) expect(user.read(join(target, name)), name).toBe(contentOf(name));

    expect(await app.act('unmount_target', { target })).toMatchObject({ message: 'Unmount completed.' });
    expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
    expect(user.mounts()).toEqual([]);
    await until('rclone to end', () => user.rclone('mount').length === 0);
    expect(user.readConfig('rclone.conf').trim()).toBe('');
    expect(readdirSync(user.configDir).sort()).toEqual(['profiles.json', 'profiles.lock', 'rclone.conf']);
  });

  // rclone run once with sudo leaves root's files in the user's cache, which root would read and the user cannot.
  const spoilt: [string, (records: string) => readonly [string, number]][] = [
    ["a file's record", (records) => [join(records, 'late.txt'), 0o600]],
    ["the remote's folder of records", (records) => [records, 0o700]],
  ];
  test.for(spoilt)("keeps a profile while %s in the cache is root's", async ([, spoil], { user }) => {
    const app = user.start({ timeLimits: { uploads: 2000 } });
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    await server.stop();
    user.writeAsUser(join(target, 'late.txt'), 'worth keeping');
    expect((await app.act('unmount_target', { target })).message).toBe(
      'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.',
    );
    await until('the old rclone to end', () => user.rclone('mount').length === 0);
    const [path, mode] = spoil(user.path('.cache/rclone/vfsMeta', `velto-${id}`));
    chownSync(path, 0, 0);
    chmodSync(path, mode);

    const refusal = await app.call('delete_profile', { id }).then(
      ({ action }) => action!.message,
      (error: Error) => error.message,
    );
    expect(refusal).toMatch(/^Profile 'Photos' was not deleted: /);
    expect(refusal).toContain(user.path('.cache/rclone'));
    expect((await app.call('load_dashboard')).profiles.map((kept) => kept.id)).toEqual([id]);
    expect(user.readConfig('rclone.conf')).toContain(id);
  });
});

/** The options of the file system mounted at the place, as the kernel lists them. */
function mountOptions(place: string): string[] {
  const line = readFileSync('/proc/self/mountinfo', 'utf8')
    .split('\n')
    .find((entry) => entry.split(' ')[4] === place.replaceAll(' ', '\\040'));
  return line?.split(' - ')[1]?.split(' ')[2]?.split(',') ?? [];
}

/** A folder and all that is in it. */
function within(folder: string): string[] {
  return [folder, ...readdirSync(folder, { recursive: true }).map((name) => join(folder, String(name)))];
}
