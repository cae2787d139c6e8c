// The built page on the real core, with real rclone, a real mount and a real WebDAV server.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { expectText, expectValue, openPage } from '../support/browser';
import { resources } from '../../web/src/i18n/texts';
import { Driver, type DriverOptions } from '../support/driver';
import { freeProfileId, Sandbox } from '../support/sandbox';
import { startWebDav } from '../support/servers';

async function startAsNewUser(locale?: string, timeLimits?: DriverOptions['timeLimits']) {
  const sandbox = new Sandbox();
  onTestFinished(() => sandbox.close());
  const server = await startWebDav(sandbox);
  const driver = new Driver(sandbox, { timeLimits });
  // The id decides the remote-control port, and one made from the clock could name a port that is taken.
  const id = await freeProfileId();
  const velto = await openPage({
    locale,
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

test.each([
  ['en', 'Failed to start rclone mount: ', 'Unmount failed.', 'unmount'],
  ['ko', 'rclone 마운트 시작 실패: ', '언마운트하지 못했습니다.', '언마운트'],
] as const)(
  'in %s, a failed mount and a failed unmount say why, and stay until they are closed',
  async (language, mountFailed, unmountFailed, unmountKind) => {
    const { sandbox, server, velto } = await startAsNewUser(language);
    const { editor, velto: panel } = resources[language].translation;
    await velto.fill({
      [editor.fields.name.label]: 'Files',
      [editor.fields.target.label]: sandbox.path('files'),
      [editor.fields.options.label]: '--no-such-flag',
      [panel.fields.adapterUrl.label]: server.profile.veltoAdapterUrl,
    });
    expect(await velto.act(panel.button.connect)).toMatch(/^success \| /);

    // rclone refuses an option that it does not know, and ends at once.
    await velto.button(editor.actions.mountVelto).click();
    await expectText(velto.toasts).toMatch(new RegExp(`^${mountFailed}.*unknown flag: --no-such-flag`));
    await velto.waitFiveSeconds();
    await velto.waitFiveSeconds();
    expect(await velto.takeToast()).toMatch(
      new RegExp(`^error \\| ${mountFailed}.*unknown flag: --no-such-flag.* \\| \\S+$`),
    );
    await expectText(velto.toasts).toBe('');
    expect(sandbox.mounts()).toEqual([]);

    // Nothing is mounted there, so the system's unmount fails, and says why on its first line.
    await velto.button(editor.actions.unmount).click();
    await expectText(velto.toasts).toContain(unmountFailed);
    await velto.waitFiveSeconds();
    expect(await velto.takeToast()).toMatch(
      new RegExp(
        `^error \\| ${unmountFailed} \\| \\S*fusermount3: [^|]*\\bfiles\\b[^|]* \\| ${unmountKind}$`,
      ),
    );
  },
);

test.each([
  [
    'en',
    'Failed to start rclone mount: ',
    'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.',
  ],
  [
    'ko',
    'rclone 마운트 시작 실패: ',
    '언마운트가 완료되었지만 업로드 1개가 아직 대기 중입니다. 다음에 마운트할 때 전송됩니다.',
  ],
] as const)(
  'in %s, a mount of a stopped server says why, and an unmount says that an upload waits',
  async (language, mountFailed, uploadWaits) => {
    const { sandbox, server, velto } = await startAsNewUser(language, { uploads: 3000 });
    const { editor, velto: panel } = resources[language].translation;
    const target = sandbox.path('files');
    await velto.fill({
      [editor.fields.name.label]: 'Files',
      [editor.fields.target.label]: target,
      [panel.fields.adapterUrl.label]: server.profile.veltoAdapterUrl,
    });
    expect(await velto.act(panel.button.connect)).toMatch(/^success \| /);

    await server.stop();
    await velto.button(editor.actions.mountVelto).click();
    await expectText(velto.toasts).toMatch(new RegExp(`^${mountFailed}.*connection refused`));
    await velto.waitFiveSeconds();
    expect(await velto.takeToast()).toMatch(new RegExp(`^error \\| ${mountFailed}.*connection refused`));
    expect(sandbox.mounts()).toEqual([]);

    await server.start();
    expect(await velto.act(editor.actions.mountVelto)).toMatch(/^success \| /);
    server.process.kill('SIGSTOP');
    onTestFinished(() => void server.process.kill('SIGCONT'));
    writeFileSync(join(target, 'late.txt'), 'worth keeping');
    expect(await velto.act(editor.actions.unmount)).toMatch(
      new RegExp(`^success \\| ${uploadWaits.replace(/[().]/g, '\\$&')} \\| `),
    );
    expect(sandbox.mounts()).toEqual([]);
  },
);
