import { existsSync, lstatSync, statSync, symlinkSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import type { Profile } from '../support/driver';
import { test } from '../support/fixtures';

describe.concurrent('the list of profiles', () => {
  test('loses no answered save and brings back no deleted profile while two processes write it', async ({
    user,
  }) => {
    const apps = [user.start(), user.start()];
    const deleted = (index: number) => index % 4 === 0;
    const calls = apps.map(async (app, side) => {
      const answered: string[] = [];
      await Promise.all(
        Array.from({ length: 60 }, async (_, index) => {
          const profile = { id: `${side}-${index}`, name: `P ${index}`, kind: 'velto', target: '/mnt/x' };
          // Sent at once: a delete finds the profile even when its save has had to wait for the other process.
          const saved = app.call('save_profile', { profile });
          if (deleted(index)) await app.call('delete_profile', { id: profile.id });
          await saved;
          if (!deleted(index)) answered.push(profile.id);
        }),
      );
      return answered;
    });
    const kept = (await Promise.all(calls)).flat().sort();

    const stored: Profile[] = JSON.parse(user.readConfig('profiles.json'));
    expect(stored.map(({ id }) => id).sort()).toEqual(kept);
    expect(kept).toHaveLength(2 * 45);
  });

  // Before, a FIFO blocked every command for good, and /dev/zero grew the core without end.
  test.for(
    [
      ['profiles.json', 'load_dashboard'],
      ['rclone.conf', 'load_dashboard'],
    ].flatMap(([name, reader]) => [
      ['a FIFO', name, reader],
      ['a link to /dev/zero', name, reader],
    ]),
  )('%s at %s gives its sentence, and is left as it is', async ([what, name, reader], { user }) => {
    const file = join(user.folder('.config/com.harnix.velto.desktop'), name);
    if (what === 'a FIFO') expect(spawnSync('mkfifo', [file]).status).toBe(0);
    else symlinkSync('/dev/zero', file);

    const app = user.start();
    const profile = await user.draft({});
    const sentence = `Failed to read '${file}': it is not a regular file`;
    await expect(app.call(reader, { profile })).rejects.toThrow(sentence);
    await expect(app.call('save_profile', { profile })).rejects.toThrow(sentence);
    const left = lstatSync(file);
    expect(what === 'a FIFO' ? left.isFIFO() : left.isSymbolicLink()).toBe(true);
    expect(statSync('/dev/zero').isCharacterDevice()).toBe(true);
  });
});

describe.concurrent('a target', () => {
  test('that is not a full path is refused when saved, mounted and unmounted', async ({ user }) => {
    const app = user.start();
    const sentence = 'Target must be a full path, such as /home/you/Drive.';
    for (const target of ['Drive', './Drive', '~/Drive', 'X:'])
      await expect(app.call('save_profile', { profile: await user.draft({ target }) })).rejects.toThrow(
        sentence,
      );

    // As an older version, or a hand, may have stored it.
    const profile = await user.draft({ target: 'Drive' });
    user.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify([profile]));
    user.write('.config/com.harnix.velto.desktop/rclone.conf', `[velto-${profile.id}]\ntype = webdav\n`);
    await expect(app.call('mount_profile', { id: profile.id })).rejects.toThrow(sentence);
    await expect(app.call('unmount_target', { target: 'Drive' })).rejects.toThrow(sentence);
    expect(existsSync(user.path('Drive'))).toBe(false);
    expect(user.rclone('mount')).toEqual([]);
  });

  test('longer than the system allows is refused, and one stored before holds up no command', async ({
    user,
  }) => {
    const app = user.start();
    const long = `/${'a/'.repeat(1_000_000)}`;
    await expect(app.call('save_profile', { profile: await user.draft({ target: long }) })).rejects.toThrow(
      'Target path is longer than the system allows.',
    );
    const profile = await user.draft({ target: long });
    user.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify([profile]));
    const { profiles } = await app.call('load_dashboard');
    expect(profiles).toMatchObject([{ target: long }]);
  });
});
