// The built page on the real core, with real rclone, a real mount and a real WebDAV server.

import { readFileSync, writeFileSync } from 'node:fs';
import { expect, onTestFinished, test } from 'vitest';
import { expectText, expectValue, openPage } from '../support/browser';
import { Driver } from '../support/driver';
import { freeProfileId, Sandbox } from '../support/sandbox';
import { startWebDav } from '../support/servers';

async function startAsNewUser() {
  const sandbox = new Sandbox();
  onTestFinished(() => sandbox.close());
  const server = await startWebDav(sandbox);
  const driver = new Driver(sandbox);
  // The id decides the remote-control port, and one made from the clock could name a port that is taken.
  const id = await freeProfileId();
  const velto = await openPage({
    backend: (command, args: { profile?: object }) =>
      driver.call(command, args.profile ? { profile: { ...args.profile, id } } : args),
  });
  return { sandbox, server, velto };
}

test('a new user fills in a profile, connects, mounts, prefetches, unmounts and deletes', async () => {
  const { sandbox, server, velto } = await startAsNewUser();
  const target = sandbox.path('My Files');
  writeFileSync(server.fileOf('hello.txt'), 'Hello');
  await expectText(velto.page.locator('.profile-empty')).toContain('No saved profiles yet.');

  await velto.fill({ Name: '내 파일', Target: target, 'Local adapter': server.profile.veltoAdapterUrl });
  expect(await velto.act('Connect Velto')).toBe("success | Velto connected for '내 파일'. | Velto");
  await expectText(velto.profiles).toBe(`내 파일 Velto · connected · ${target}`);

  expect(await velto.act('Mount connected Velto')).toBe("success | Mounted '내 파일'. | mount");
  await velto.field('Keep Local paths').fill('hello.txt');
  expect(await velto.act('Prefetch pinned files')).toBe(
    "success | Keep Local prefetch completed for '내 파일'. | cache",
  );
  expect(readFileSync(`${target}/hello.txt`, 'utf8')).toBe('Hello');

  expect(await velto.act('Unmount target')).toBe('success | Unmount completed. | unmount');
  expect(sandbox.mounts()).toEqual([]);

  await velto.button('Delete').click();
  expect(await velto.act('Delete profile')).toMatch(/^success \| Deleted profile/);
  await expectText(velto.profiles).toBe('');
  expect(JSON.parse(sandbox.readConfig('profiles.json'))).toEqual([]);
});

test('a refused save, a failed mount and a refused autostart each say why', async () => {
  const { sandbox, velto } = await startAsNewUser();
  await velto.fill({ Target: sandbox.path('files'), Options: '--no-such-flag' });
  expect(await velto.act('Save profile')).toBe('error | Profile name is required. | error');
  await expectValue(velto.field('Options')).toBe('--no-such-flag');

  await velto.field('Name').fill('Files');
  await velto.act('Connect Velto');
  expect(await velto.act('Mount connected Velto')).toMatch(
    /^error \| Failed to start rclone mount: .*--no-such-flag/,
  );

  const autostart = velto.toggle('Launch at login');
  await autostart.click();
  expect(await velto.takeToast()).toBe(
    'error | Autostart via LaunchAgent is only supported on macOS. | error',
  );
  await expectText(autostart).toMatch(/Off$/);
});
