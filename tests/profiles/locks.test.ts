import { spawnSync } from 'node:child_process';
import { existsSync, lstatSync, mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { driverPath, type Driver } from '../support/driver';
import { test, type User } from '../support/fixtures';
import { holdLock, storedIds } from '../support/locks';
import { until } from '../support/sandbox';
import { startWebDav } from '../support/servers';

const sectionsOf = (user: User) =>
  [...user.readConfig('rclone.conf').matchAll(/^\[(.+)\]$/gm)].map(([, name]) => name).sort();

describe.concurrent('two processes at once', () => {
  test('lose no remote that was answered as connected, and bring back none that was deleted', async ({
    user,
  }) => {
    const rounds = async (app: Driver, side: string) => {
      const connected: string[] = [];
      const deleted: string[] = [];
      await Promise.all(
        Array.from({ length: 4 }, async (_, thread) => {
          for (let round = 0; round < 8; ++round) {
            const profile = await user.draft({
              id: `${side}-${thread}-${round}`,
              veltoAdapterUrl: 'http://x/',
            });
            const report = await app.act('connect_velto', { profile });
            expect(report).toMatchObject({ success: true });
            if (round % 4 === 3) {
              await app.call('delete_profile', { id: profile.id });
              deleted.push(profile.id);
            } else connected.push(profile.id);
          }
        }),
      );
      return { connected, deleted };
    };
    const sides = await Promise.all([rounds(user.start(), 'a'), rounds(user.start(), 'b')]);
    const connected = sides.flatMap(({ connected }) => connected).sort();

    expect(sectionsOf(user)).toEqual(connected.map((id) => `velto-${id}`).sort());
    expect(storedIds(user)).toEqual(connected);
    expect(sides.flatMap(({ deleted }) => deleted)).toHaveLength(16);
  });

  test.for(['an ordinary folder', 'a folder without hard links'])(
    'mounting one profile at once, in %s, share the one login that the first of them made',
    async (folder, { user }) => {
      if (folder === 'a folder without hard links') await mountWithoutHardLinks(user, user.configDir);
      const server = await startWebDav(user);
      const first = user.start();
      const profile = await user.connect(first, server);
      await first.call('save_profile', { profile: await user.draft({ name: 'Saved' }) });
      expect(await first.close()).toBe(0);

      const apps = [user.start(), user.start()];
      const reports = await Promise.all(apps.map((app) => app.act('mount_profile', { id: profile.id })));
      expect(reports.map(({ message }) => message).sort()).toEqual([
        `Mount is already available at '${profile.target}'.`,
        "Mounted 'Photos'.",
      ]);
      const { password } = JSON.parse(user.readConfig(`mount-velto-${profile.id}.login`));
      const mounts = user.rclone('mount').filter(({ commandLine }) => commandLine.includes(profile.target));
      expect(mounts).toHaveLength(1);
      expect(readFileSync(`/proc/${mounts[0].pid}/environ`, 'utf8').split('\0')).toContain(
        `RCLONE_RC_PASS=${password}`,
      );
      for (const app of apps)
        expect(await app.act('show_vfs_cache_status', { id: profile.id })).toMatchObject({ success: true });
      expect(await apps[1].act('unmount_target', { target: profile.target })).toMatchObject({
        success: true,
      });
      expect(existsSync(join(user.configDir, `mount-velto-${profile.id}.login`))).toBe(false);
    },
  );
});

describe.concurrent('a lock that another program holds', () => {
  test.for(['profiles.lock', 'the folder'])(
    'on %s is waited for only so long, and a command that needs it changes nothing',
    async (held, { user }) => {
      const app = user.start({ timeLimits: { lock: 500 } });
      const kept = await user.draft({ name: 'Kept' });
      await app.call('save_profile', { profile: kept });
      const before = user.readConfig('profiles.json');

      const lockPath = held === 'the folder' ? user.configDir : join(user.configDir, 'profiles.lock');
      const { isHeld } = await holdLock(user, lockPath);
      const sentenceFor = (file: string) =>
        `'${join(user.configDir, file)}' is held by another program; try again in a moment.`;
      const sentence = held === 'the folder' ? sentenceFor('profiles.json') : sentenceFor('profiles.lock');

      const answers = await Promise.allSettled([
        app.call('save_profile', { profile: await user.draft({}) }),
        app.call('delete_profile', { id: kept.id }),
        app.call('connect_velto', { profile: { ...kept, veltoAdapterUrl: 'http://x/' } }),
        app.call('load_dashboard'),
      ]);
      expect(isHeld()).toBe(true);
      const reasons = answers.map((answer) =>
        answer.status === 'rejected' ? answer.reason.message : 'answered',
      );
      expect(reasons).toEqual([sentence, sentence, sentence, 'answered']);
      expect(answers[3]).toMatchObject({ value: { profiles: [{ id: kept.id }] } });
      expect(user.readConfig('profiles.json')).toBe(before);
      expect(existsSync(join(user.configDir, 'rclone.conf'))).toBe(false);
    },
  );

  test.for(['profiles.lock', 'the folder'])(
    'keeps a delete sent straight after a save behind it, with %s held',
    async (held, { user }) => {
      const app = user.start();
      // A read finds profiles.json, and so has no reason of its own to wait for the lock.
      await app.call('save_profile', { profile: await user.draft({ id: 'kept' }) });
      // Held for a while only, so that the save waits for it and then goes ahead.
      const lockPath = held === 'the folder' ? user.configDir : join(user.configDir, 'profiles.lock');
      await holdLock(user, lockPath, 1);

      const calls = [];
      for (let index = 0; index < 5; ++index) {
        const profile = await user.draft({ id: `p-${index}` });
        calls.push(app.call('save_profile', { profile }), app.call('delete_profile', { id: profile.id }));
      }
      const reports = (await Promise.all(calls)).map(({ action }) => action!.message);
      expect(reports.filter((message) => message.startsWith('Deleted'))).toHaveLength(5);
      expect(storedIds(user)).toEqual(['kept']);
    },
  );

  test.for(['profiles.lock', 'the folder'])(
    'on %s fails the commands that wait in line behind it when the first gives up, not each after a bound of its own',
    async (held, { user }) => {
      const lock = 5000;
      const app = user.start({ timeLimits: { lock } });
      const kept = await user.draft({ name: 'Kept' });
      await app.call('save_profile', { profile: kept });
      const drafts = await Promise.all(Array.from({ length: 3 }, () => user.draft({})));
      await holdLock(user, held === 'the folder' ? user.configDir : join(user.configDir, 'profiles.lock'));

      const answeredAt: number[] = [];
      const answers = await Promise.allSettled(
        [
          app.call('save_profile', { profile: drafts[0] }),
          app.call('connect_velto', { profile: { ...drafts[1], veltoAdapterUrl: 'http://x/' } }),
          app.call('delete_profile', { id: kept.id }),
          app.call('toggle_autostart', { id: kept.id }),
          app.call('save_profile', { profile: drafts[2] }),
        ].map((call) => call.finally(() => answeredAt.push(performance.now()))),
      );
      expect(answers.map(({ status }) => status)).toEqual(Array(5).fill('rejected'));
      // The first waits out the bound. Those in line behind it then fail on their one try each, which takes no bound
      // of its own; waiting a bound each, one after another, would put the last five bounds after the first.
      expect(Math.max(...answeredAt) - Math.min(...answeredAt)).toBeLessThan(lock);
    },
  );

  test('is not followed where it is a link, which is refused', async ({ user }) => {
    const app = user.start();
    await app.call('save_profile', { profile: await user.draft({}) });
    const before = user.readConfig('profiles.json');
    const lockPath = join(user.configDir, 'profiles.lock');
    rmSync(lockPath);
    symlinkSync('profiles.json', lockPath);

    await expect(app.call('save_profile', { profile: await user.draft({}) })).rejects.toThrow(
      `Failed to lock '${lockPath}': it is not a regular file`,
    );
    expect(user.readConfig('profiles.json')).toBe(before);
    expect(lstatSync(lockPath).isSymbolicLink()).toBe(true);
  });
});

describe.concurrent('a spoilt remote-control.json', () => {
  const spoil: [string, (file: string) => void][] = [
    ['a FIFO', (file) => expect(spawnSync('mkfifo', [file]).status).toBe(0)],
    ['a folder', (file) => mkdirSync(file)],
    ['cut short', (file) => writeFileSync(file, '{"user":"velto","pass')],
    ['without a password', (file) => writeFileSync(file, '{"user":"velto"}')],
    ['not UTF-8', (file) => writeFileSync(file, Buffer.from([0x7b, 0xff, 0xfe, 0x7d]))],
    ['unreadable', (file) => writeFileSync(file, '{"user":"velto","password":"secret"}', { mode: 0 })],
  ];

  test.for(spoil)(
    '%s, which only mounts of earlier versions need, keeps no save or connect from storing',
    async ([, spoilt], { user }) => {
      // As root, a mode would stop no read.
      const withoutOverride = [
        'setpriv',
        '--bounding-set=-dac_override,-dac_read_search',
        driverPath('asan'),
      ];
      const app = user.start(process.getuid?.() === 0 ? { command: withoutOverride } : {});
      const profile = await user.draft({ veltoAdapterUrl: 'http://x/' });
      await app.call('save_profile', { profile });
      spoilt(join(user.configDir, 'remote-control.json'));

      await app.call('save_profile', { profile: { ...profile, name: 'Renamed' } });
      expect((await app.act('connect_velto', { profile: { ...profile, name: 'Connected' } })).success).toBe(
        true,
      );
      expect(JSON.parse(user.readConfig('profiles.json'))).toMatchObject([{ name: 'Connected' }]);
      expect(sectionsOf(user)).toEqual([`velto-${profile.id}`]);
    },
  );
});

/** Mounts a local folder at the place through rclone, whose file system has no hard links. */
async function mountWithoutHardLinks(user: User, place: string): Promise<void> {
  mkdirSync(place, { recursive: true });
  const backing = user.folder('without-hard-links');
  const cache = user.path('cache-without-hard-links');
  user.spawn('rclone', [
    'mount',
    backing,
    place,
    '--config',
    '/dev/null',
    '--vfs-cache-mode',
    'writes',
    '--cache-dir',
    cache,
  ]);
  await until('the folder to be mounted', () => user.mounts().includes(place));
  writeFileSync(join(place, 'probe'), '');
  expect(spawnSync('ln', [join(place, 'probe'), join(place, 'probe-link')]).status).not.toBe(0);
  rmSync(join(place, 'probe'));
}
