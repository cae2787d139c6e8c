import { readFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, expect } from 'vitest';
import { driverPath, type Profile } from '../support/driver';
import { test } from '../support/fixtures';
import { startWebDav } from '../support/servers';
import { onSmallDisk } from '../support/own-mounts';

describe.concurrent('the list of profiles', () => {
  test('is whole, old or new, whenever the application is killed', async ({ user }) => {
    // A large list makes the write long enough to be hit.
    const ballast = { id: 'ballast', name: 'Z', target: 'Z:', notes: 'x'.repeat(200_000) };
    const version = (serial: number) => ({ id: 'p', name: 'A', target: '/x', notes: String(serial) });
    const file = user.write(
      '.config/com.harnix.velto.desktop/profiles.json',
      JSON.stringify([version(0), ballast]),
    );

    let stored = 0;
    let delay = 10;
    const outcomes = new Set<string>();
    for (let serial = 1; serial <= 200; ++serial) {
      const app = user.start({ build: 'linux' });
      await app.call('load_dashboard');
      const saved = app.call('save_profile', { profile: version(serial) }).catch(() => null);
      await sleep(delay * (0.5 + Math.random()));
      app.process.kill('SIGKILL');
      await app.close();

      const [profile, other]: Profile[] = JSON.parse(readFileSync(file, 'utf8'));
      expect(other.notes).toBe(ballast.notes);
      expect((await saved) ? [serial] : [serial, stored]).toContain(Number(profile.notes));
      stored = Number(profile.notes);
      outcomes.add(stored === serial ? 'new' : 'old');
      // This homes in on the moment of the write, however fast the machine is.
      delay *= stored === serial ? 0.8 : 1.25;
    }
    expect([...outcomes].sort()).toEqual(['new', 'old']);
  });

  test('stays as it was on a full disk', async ({ user }) => {
    const app = user.start({ command: onSmallDisk(user.folder('.config'), driverPath('asan')) });
    const profile = await user.draft({ notes: 'old' });
    await app.call('save_profile', { profile });

    await expect(
      app.call('save_profile', { profile: { ...profile, notes: 'x'.repeat(300_000) } }),
    ).rejects.toThrow(`Failed to write '${user.configDir}/profiles.json': No space left on device`);
    expect((await app.call('load_dashboard')).profiles).toMatchObject([{ notes: 'old' }]);
    await app.call('save_profile', { profile });
  });

  test('is not written over while its link leads nowhere', async ({ user }) => {
    symlinkSync(
      user.path('unplugged/list.json'),
      join(user.folder('.config/com.harnix.velto.desktop'), 'profiles.json'),
    );
    const app = user.start();
    const profile = await user.draft({});
    await expect(app.call('save_profile', { profile })).rejects.toThrow(
      /^Failed to read '.*profiles.json': /,
    );

    const list = user.write('unplugged/list.json', '[]');
    await app.call('save_profile', { profile });
    expect(readFileSync(list, 'utf8')).toContain(profile.id);
  });

  test('loses no save among overlapping commands and tray actions, and shows no data race', async ({
    user,
  }) => {
    // ThreadSanitizer cannot cope with the address randomisation of newer kernels.
    const app = user.start({ command: ['setarch', '--addr-no-randomize', driverPath('tsan')] });
    const server = await startWebDav(user);
    const { id } = await user.connect(app, server, { keepLocalPaths: 'missing' });

    const drafts = await Promise.all(Array.from({ length: 30 }, () => user.draft(server.profile)));
    await Promise.all(
      drafts.flatMap((profile, index) => [
        app.call(index % 3 ? 'save_profile' : 'connect_velto', { profile }),
        app.call('load_dashboard'),
        index % 5 ? null : app.chooseInTray(`${index % 2 ? 'unmount' : 'mount'}:${id}`),
        app.call(index % 2 ? 'prefetch_pinned_files' : 'preview_profile', { id, profile }).catch(() => {}),
      ]),
    );

    const { profiles } = await app.call('load_dashboard');
    expect(profiles).toHaveLength(31);
    expect(profiles.filter(({ veltoConnected }) => veltoConnected)).toHaveLength(11);
  });
});

test('the driver answers every line, also in a home whose name is not UTF-8', async ({ user }) => {
  const script = 'XDG_CONFIG_HOME="$HOME/$(printf "\\377")" PATH="$(printf "\\376")" exec "$0"';
  const app = user.start({ command: ['sh', '-c', script, driverPath('asan')] });
  app.process.stdin!.write(Buffer.from('not json\n[1]\n\n{"id":"\xff"}\n', 'latin1'));
  const saved = app.call('save_profile', { profile: await user.draft({}) });
  const refused = app.call('connect_velto', { profile: await user.draft({}) }).catch(String);

  expect(await app.close()).toBe(0);
  expect((await saved).preview!.mountCommand).toContain('/\ufffd/com.harnix.velto.desktop/rclone.conf');
  expect(await refused).toMatch(/including: \ufffd$/);
  expect(app.transcript.filter((line) => line.startsWith('{"id":null,"error":'))).toHaveLength(4);
});
