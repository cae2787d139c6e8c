import { randomBytes } from 'node:crypto';
import { mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { type Driver, driverPath, type Profile } from '../support/driver';
import { test } from '../support/fixtures';
import { expectLateFileSent, leaveLateFile } from '../support/late-file';
import { remoteControlPort, until } from '../support/sandbox';
import { type Server, startWebDav } from '../support/servers';
import { onSmallDisk } from '../support/own-mounts';

describe.concurrent('the cache of a mount', () => {
  test('is refreshed, warmed and inspected over its remote control', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    expect(await readdir(target)).toEqual([]);
    mkdirSync(server.fileOf('new/deep/deeper'), { recursive: true });
    expect(await readdir(target)).toEqual([]);

    expect(await app.act('refresh_remote_view', { id })).toMatchObject({
      kind: 'cache',
      command:
        `rclone 'rc' '--url' 'http://127.0.0.1:${remoteControlPort(id)}/' '--rc-user' 'velto' ` +
        "'--rc-pass' '[redacted]' 'vfs/refresh' 'recursive=false'",
      message: "Remote view refreshed for 'Photos'.",
    });
    expect(await readdir(target)).toEqual(['new']);

    const warmed = await app.act('warm_remote_listing', { id });
    expect(warmed.message).toBe("Remote listing warm-up started for 'Photos'.");
    const knownFolders = async () =>
      JSON.parse((await app.act('show_vfs_cache_status', { id })).stdout).metadataCache.dirs;
    await until('the whole tree to be listed', async () => (await knownFolders()) === 4);

    const stranger = await fetch(`http://127.0.0.1:${remoteControlPort(id)}/config/dump`, { method: 'POST' });
    expect(stranger.status).toBe(401);
  });

  test('is reached under the prefix that the options give its remote control', async ({ user }) => {
    const app = user.start();
    const options = '--rc-baseurl /velto/rc/';
    const { id, target } = await user.mount(app, await startWebDav(user), { options });

    expect(await app.act('show_vfs_cache_status', { id })).toMatchObject({
      success: true,
      command: expect.stringContaining(`'--url' 'http://127.0.0.1:${remoteControlPort(id)}/velto/rc/'`),
      message: "VFS cache status loaded for 'Photos'.",
    });
    expect(await app.act('unmount_target', { target })).toMatchObject({ message: 'Unmount completed.' });
    expect(user.mounts()).toEqual([]);
  });

  test('keeps prefetched files when the server has gone', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const content = randomBytes(3_000_000);
    mkdirSync(server.fileOf('docs'));
    writeFileSync(server.fileOf('docs/a.bin'), content);
    const profile = await user.mount(app, server);
    const { id, target } = profile;
    await expect(app.call('prefetch_pinned_files', { id })).rejects.toThrow(
      'Add at least one Keep Local path',
    );

    await app.call('save_profile', {
      profile: { ...profile, keepLocalPaths: '../x\n./docs/a.bin\ndocs\ngone' },
    });
    const report = await app.act('prefetch_pinned_files', { id });
    expect(report).toMatchObject({
      command: `prefetch-vfs-cache '${target}' '../x' 'docs/a.bin' 'docs' 'gone'`,
      stdout: `${target}/docs/a.bin - 3000000 bytes\nPrefetched 1 file(s), 3000000 byte(s) total.`,
      code: 1,
      message: "Keep Local prefetch failed for 'Photos'.",
    });
    expect(report.stderr.split('\n')).toEqual([
      "Keep Local path '../x' must stay inside the mount target.",
      `Keep Local path '${target}/docs' is a directory; add file paths.`,
      `Failed to inspect Keep Local path '${target}/gone': No such file or directory`,
    ]);

    await server.stop();
    expect((await readFile(join(target, 'docs/a.bin'))).equals(content)).toBe(true);
  });

  test('is measured, unless adaptive control defers that', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    writeFileSync(server.fileOf('a'), 'abc');
    const profile = await user.mount(app, server, { keepLocalPaths: 'a' });
    const { id, target } = profile;

    const measured = await app.act('measure_pinned_files', { id });
    expect(measured.message).toBe("Pinned file read measurement completed for 'Photos'.");
    expect(measured.stdout.replaceAll(/\d+\.\d\d/g, 'N').split('\n')).toEqual([
      `${target}/a - first 3 bytes in N ms (N MiB/s); cached 3 bytes in N ms (N MiB/s); cached-read ratio Nx`,
      'Measured 1 pinned file(s), 3 byte(s) first-read total, 3 byte(s) cached-read total.',
      'Total first-read time N ms, cached-read time N ms, aggregate cached-read ratio Nx.',
    ]);

    const frugal = { ...profile, adaptiveControlEnabled: true, adaptiveControlMode: 'conserve' };
    await app.call('save_profile', { profile: frugal });
    expect(await app.act('measure_pinned_files', { id })).toMatchObject({
      success: true,
      command: 'adaptive-control measure pinned files',
      stdout: 'Deferred measure pinned files: conserve mode is enabled.',
      message: "Adaptive sync deferred for 'Photos'.",
    });
  });

  test("is not warmed on a full local disk, however large the remote's is", async ({ user }) => {
    const disk = user.folder('small');
    const app = user.start({ command: onSmallDisk(disk, driverPath('asan')) });
    const fields = { target: join(disk, 'mount'), adaptiveControlEnabled: true };
    const { id } = await user.mount(app, await startWebDav(user), fields);

    expect((await app.act('warm_remote_listing', { id })).stdout).toBe(
      'Deferred warm remote listing: local resources are constrained (low free disk (0.0 GiB)).',
    );
  });
});

async function stored(app: Driver, id: string): Promise<Profile> {
  return (await app.call('load_dashboard')).profiles.find((profile) => profile.id === id)!;
}

/** Mounts the profile, which sends the file that was left, and deletes the profile. */
async function sendAndDelete(app: Driver, server: Server, { id, target }: Profile): Promise<void> {
  expect(await app.act('mount_profile', { id })).toMatchObject({ message: "Mounted 'Photos'." });
  await expectLateFileSent(server, target);
  expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
}

describe.concurrent('uploads that an unmount left in the cache', () => {
  test('are counted without following the links in it, each of which counts as one, while the dashboard answers', async ({
    user,
  }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    await writeFile(join(target, 'sent.txt'), 'sent');
    expect((await app.act('unmount_target', { target })).message).toBe('Unmount completed.');
    const records = user.path('.cache/rclone/vfsMeta', `velto-${id}`);
    mkdirSync(records, { recursive: true });
    const links = ['here', 'again'];
    for (const name of links) symlinkSync('.', join(records, name));

    // Its refusal may come before the dashboard, so it is taken at once.
    const deleted = app.act('delete_profile', { id }).then(
      () => 'deleted',
      (error: Error) => error.message,
    );
    await app.call('load_dashboard');
    const refusal = await deleted;
    expect(
      links.map(
        (name) =>
          `Profile 'Photos' was not deleted: '${join(records, name)}' in rclone's cache cannot be read (it is a link, or another kind of file than rclone makes there), so it may be an upload that waits. Mount the profile once so that rclone sends what waits; if nothing there is still to be sent, remove it by hand and delete the profile again.`,
      ),
    ).toContain(refusal);

    for (const name of links) rmSync(join(records, name));
    expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
  });

  test.for([
    {
      where: 'a relative --cache-dir',
      fields: { options: '--cache-dir relcache' },
      env: {},
      cache: 'relcache',
    },
    {
      where: 'a relative XDG_CACHE_HOME',
      fields: {},
      env: { XDG_CACHE_HOME: 'relxdg' },
      cache: 'relxdg/rclone',
    },
  ])(
    'are found in $where as rclone took it, by a Velto started elsewhere',
    async ({ fields, env, cache }, { user }) => {
      const first = user.start({ cwd: user.folder('first'), env, timeLimits: { uploads: 2000 } });
      const server = await startWebDav(user);
      const { id, target } = await user.mount(first, server, fields);
      await leaveLateFile(first, server, target);
      expect(await first.close()).toBe(0);

      const app = user.start({ cwd: user.folder('second'), env });
      const folder = join(user.path('first'), cache);
      await expect(app.call('delete_profile', { id })).rejects.toThrow(
        `Profile 'Photos' was not deleted: 1 upload(s) to its velto storage wait in rclone's cache '${folder}', ` +
          `which its mount no longer uses. Mount it once with --cache-dir '${folder}' so that they are sent, or ` +
          `delete the folders 'velto-${id}' in that cache's vfs and vfsMeta by hand.`,
      );
      expect(user.readConfig('rclone.conf')).toContain(`velto-${id}`);

      await app.call('save_profile', {
        profile: { ...(await stored(app, id)), options: `--cache-dir ${folder}` },
      });
      await sendAndDelete(app, server, await stored(app, id));
    },
  );

  test('are found for the kind that the profile had before', async ({ user }) => {
    const app = user.start({ timeLimits: { uploads: 2000 } });
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    await leaveLateFile(app, server, target);
    const profile = await stored(app, id);
    await app.call('save_profile', { profile: { ...profile, kind: 'googleDrive' } });

    await expect(app.call('delete_profile', { id })).rejects.toThrow(
      `Profile 'Photos' was not deleted: 1 upload(s) to its former velto storage wait in rclone's cache ` +
        `'${user.path('.cache/rclone')}', and a mount of the profile as it is now will not send them. Save it as ` +
        `velto again and mount it once, or delete the folders 'velto-${id}' in that cache's vfs and vfsMeta by hand.`,
    );
    expect(user.readConfig('rclone.conf')).toContain(`velto-${id}`);

    await app.call('save_profile', { profile });
    await sendAndDelete(app, server, await stored(app, id));
  });
});
