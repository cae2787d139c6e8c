// The built page on the real core, with real rclone, a real mount and a real WebDAV server.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { expectEnabled, expectText, expectValue, openPage } from '../support/browser';
import { resources } from '../../web/src/i18n/texts';
import { Driver, type DriverOptions } from '../support/driver';
import { expectLateFileSent, lateFile } from '../support/late-file';
import { freeProfileId, Sandbox, until } from '../support/sandbox';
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
  return { sandbox, server, driver, id, velto };
}

/** Connects a new profile, named Files, to the WebDAV server. Gives its target. */
async function connectFiles(
  language: 'en' | 'ko',
  { sandbox, server, velto }: Awaited<ReturnType<typeof startAsNewUser>>,
) {
  const { editor, velto: panel } = resources[language].translation;
  const target = sandbox.path('files');
  await velto.fill({
    [editor.fields.name.label]: 'Files',
    [editor.fields.target.label]: target,
    [panel.fields.adapterUrl.label]: server.profile.veltoAdapterUrl,
  });
  expect(await velto.act(panel.button.connect)).toMatch(/^success \| /);
  return target;
}

/** Mounts, and leaves a file that cannot be uploaded, since the server no longer answers. */
async function mountWithUploadLeft(
  language: 'en' | 'ko',
  { server, velto }: Awaited<ReturnType<typeof startAsNewUser>>,
  target: string,
) {
  expect(await velto.act(resources[language].translation.editor.actions.mountVelto)).toMatch(/^success \| /);
  await server.hang();
  onTestFinished(() => server.resume());
  writeFileSync(join(target, lateFile.name), lateFile.text);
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
  'in %s, a mount of a stopped server says why, an unmount says that it waits for an upload and that one is left, and the next mount says that it sends it first',
  async (language, mountFailed, uploadWaits) => {
    const started = await startAsNewUser(language, { uploads: 3000 });
    const { sandbox, server, velto } = started;
    const { editor } = resources[language].translation;
    const target = await connectFiles(language, started);

    await server.stop();
    await velto.button(editor.actions.mountVelto).click();
    await expectText(velto.toasts).toMatch(new RegExp(`^${mountFailed}.*connection refused`));
    await velto.waitFiveSeconds();
    expect(await velto.takeToast()).toMatch(new RegExp(`^error \\| ${mountFailed}.*connection refused`));
    expect(sandbox.mounts()).toEqual([]);

    await server.start();
    await mountWithUploadLeft(language, started, target);
    // The core gives the uploads 3 s here; the page names the bound that it has by default.
    await velto.button(editor.actions.unmount).click();
    await velto.page.clock.runFor(2000);
    await expectText(velto.page.locator('.editor-actions cds-button[disabled]')).toContain(
      editor.actions.waitingForUploads.replace('{{seconds}}', '30'),
    );
    // What is left to do is the user's to know, so it stays until it is closed.
    await expectText(velto.toasts).toContain(uploadWaits);
    await velto.waitFiveSeconds();
    await velto.waitFiveSeconds();
    expect(await velto.takeToast()).toMatch(
      new RegExp(`^warning \\| ${uploadWaits.replace(/[().]/g, '\\$&')} \\| `),
    );
    expect(sandbox.mounts()).toEqual([]);
    await expectEnabled(velto.button(editor.actions.unmount)).toBe(true);

    // The next mount sends it before anything lists the folder, and says so while the storage keeps it waiting.
    await server.stop();
    await server.start();
    await server.hang();
    await velto.button(editor.actions.mountVelto).click();
    await velto.page.clock.runFor(2000);
    await expectText(velto.page.locator('.editor-actions cds-button[disabled]')).toContain(
      editor.actions.sendingLeftUploads.replace('{{seconds}}', '30'),
    );
    server.resume();
    await expectText(velto.toasts).toContain('Files');
    expect(await velto.takeToast()).toMatch(/^success \| /);
    await expectLateFileSent(server, target);
  },
);

test.each([
  [
    'en',
    "This permanently removes the profile 'Files' and its saved configuration from Velto. If it is mounted, Velto unmounts it first. While uploads are still waiting to be sent, the profile is kept and stays mounted so that they can be sent.",
  ],
  [
    'ko',
    "Velto에서 'Files' 프로파일과 저장된 설정이 영구적으로 제거됩니다. 마운트되어 있으면 먼저 언마운트합니다. 아직 보내지 못한 업로드가 남아 있는 동안에는 업로드를 보낼 수 있도록 프로파일을 지우지 않고 마운트도 그대로 둡니다.",
  ],
] as const)(
  'in %s, the delete dialog says what a delete does, and stays while the delete waits for uploads',
  async (language, body) => {
    const started = await startAsNewUser(language, { uploads: 3000 });
    const { sandbox, velto } = started;
    const { editor, deleteConfirm } = resources[language].translation;
    const target = await connectFiles(language, started);
    await mountWithUploadLeft(language, started, target);

    await velto.button(editor.actions.delete).click();
    await expectText(velto.modal.locator('cds-modal-body')).toBe(body);
    await velto.button(deleteConfirm.confirm).click();
    const footer = velto.modal.locator('cds-modal-footer-button');
    await expectText(footer).toBe(deleteConfirm.deleting);
    // A delete that has begun cannot be called back, and the dialog offers nothing that would seem to.
    await velto.page.keyboard.press('Escape');
    await velto.page.mouse.click(5, 5);
    await velto.page.clock.runFor(2000);
    const waiting = deleteConfirm.waitingForUploads.replace('{{seconds}}', '30');
    await expectText(footer).toBe(waiting);
    expect(await velto.modal.locator('cds-modal-close-button').count()).toBe(0);

    // The upload still waits, so the profile stays, mounted, and the dialog closes on the answer.
    await expectText(velto.toasts).toMatch(/Files/);
    expect(await velto.takeToast()).toMatch(/^error \| .*Files.* \| \S+$/);
    await expectText(velto.modal).toBe('');
    await expectText(velto.profiles).toContain('Files');
    expect(sandbox.mounts()).toEqual([target]);
  },
);

test('what a tray action had to tell is shown in the window, a failure and uploads left alike', async () => {
  const started = await startAsNewUser('en-US', { uploads: 3000 });
  const { sandbox, driver, id, velto } = started;
  const target = await connectFiles('en', started);
  const toastFromTray = async () => {
    await until('the tray action to be told', async () => {
      await velto.waitFiveSeconds();
      return (await velto.toasts.count()) > 0;
    });
    return velto.takeToast();
  };

  // Nothing is mounted there, so the system's unmount fails.
  await driver.chooseInTray(`unmount:${id}`);
  expect(await toastFromTray()).toMatch(
    /^error \| Unmount failed\. \| \S*fusermount3: [^|]*\bfiles\b[^|]* \| unmount$/,
  );

  await mountWithUploadLeft('en', started, target);
  await driver.chooseInTray(`unmount:${id}`);
  const uploadWaits =
    'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.';
  await until('the tray action to be told', async () => {
    await velto.waitFiveSeconds();
    return (await velto.toasts.allInnerTexts()).join().includes(uploadWaits);
  });
  await velto.waitFiveSeconds();
  expect(await velto.takeToast()).toBe(`warning | ${uploadWaits} | unmount`);
  expect(sandbox.mounts()).toEqual([]);
  // Each is told once.
  await velto.waitFiveSeconds();
  await expectText(velto.toasts).toBe('');
});

test('an unmount that no profile can make good for is a warning that stays, on a draft never saved', async () => {
  const { sandbox, velto } = await startAsNewUser();
  const target = sandbox.folder('by hand');
  sandbox.spawn('rclone', ['mount', sandbox.folder('source'), target]);
  await until('the mount', () => sandbox.mounts().includes(target));

  await velto.field('Target').fill(target);
  await velto.button('Unmount target').click();
  const told =
    'Unmount completed, but rclone could not be asked about uploads, and no profile belongs to this mount to send any that wait.';
  await expectText(velto.toasts).toContain(told);
  await velto.waitFiveSeconds();
  await velto.waitFiveSeconds();
  expect(await velto.takeToast()).toBe(`warning | ${told} | unmount`);
  expect(sandbox.mounts()).toEqual([]);
});
