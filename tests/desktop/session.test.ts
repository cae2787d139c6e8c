import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { Desktop, type PanelPart, productPath } from '../support/desktop';
import { freeProfileId, Sandbox, until } from '../support/sandbox';
import { ScreenReader } from '../support/screen-reader';
import { startWebDav } from '../support/servers';

let sandbox: Sandbox;

beforeEach(() => {
  sandbox = new Sandbox();
});
afterEach(() => sandbox.close());

const cores = () =>
  sandbox.processes().flatMap(({ pid, commandLine }) => (commandLine[0] === productPath ? [pid] : []));

async function windowState(desktop: Desktop, window: string): Promise<string> {
  const property = await desktop.run('xprop', '-id', window, 'WM_STATE');
  return property.match(/window state: (\w+)/)?.[1] ?? 'Withdrawn';
}

describe('a second start', () => {
  test('brings the hidden window forward and ends with 0, and one core remains', async () => {
    const desktop = await Desktop.start(sandbox);
    const first = desktop.launch();
    await first.closeWindow();

    const second = desktop.launch();
    expect(await second.exitCode).toBe(0);
    await until('the first window to have the focus again', () => first.hasFocus());
    expect(cores()).toEqual([first.process.pid]);
    expect(second.standardError).toBe('');
    expect(await first.quit()).toBe(0);
  });

  test('without a session bus, starts a Velto of its own and says why', async () => {
    const desktop = await Desktop.start(sandbox);
    const env = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${sandbox.path('no-bus')}` };
    const [first, second] = [desktop.launch(productPath, env), desktop.launch(productPath, env)];
    await until('two windows', async () => (await first.isVisible()) && (await second.isVisible()));
    expect(first.standardError).toContain('[shell] no session bus: another Velto may start beside this one');
  });
});

/** Closing hides the window, and the tray shows it again. */
async function expectClosingToHide(desktop: Desktop): Promise<void> {
  const app = desktop.launch();
  await until('the window', () => app.isVisible());
  const window = (await app.window())!;
  await app.closeWindow();
  expect(await windowState(desktop, window)).toBe('Withdrawn');
  await app.tray.choose('Show Velto');
  await until('the window to have the focus again', () => app.hasFocus());
}

describe('closing the window', () => {
  test('hides it where a panel shows the tray icon', async () => {
    await expectClosingToHide(await Desktop.start(sandbox));
  });

  test('hides it where a panel shows the tray icon, but has yet to say so when the close comes', async () => {
    const desktop = await Desktop.start(sandbox, undefined, ['watcher', 'host', 'late', 'notifications']);
    const app = desktop.launch();
    await app.closeWindow();
    desktop.answerLateRegistrations();
    await app.tray.choose('Show Velto');
    await until('the window to have the focus again', () => app.hasFocus());
  });

  test('hides it where there is no tray watcher but an old-style system tray', async () => {
    const desktop = await Desktop.start(sandbox, undefined, ['notifications']);
    desktop.start('trayer', '--edge', 'top');
    const tray = () => desktop.run('xdotool', 'search', '--onlyvisible', '--class', '^trayer$');
    await until('the system tray', () => tray().then(Boolean, () => false));
    await expectClosingToHide(desktop);
  });

  test.each<[string, PanelPart[]]>([
    ['no tray watcher', ['notifications']],
    ['a tray watcher that no panel has joined', ['watcher', 'notifications']],
    [
      'a tray watcher that never says whether a panel has joined',
      ['watcher', 'host', 'late', 'notifications'],
    ],
  ])('quits where there is %s, and leaves the mounts', async (_, panel) => {
    const desktop = await Desktop.start(sandbox, undefined, panel);
    const server = await startWebDav(sandbox);
    writeFileSync(server.fileOf('hello.txt'), 'hello');
    const target = sandbox.path('mnt');
    const profile = {
      ...server.profile,
      id: await freeProfileId(),
      name: 'Files',
      target,
      autoCreateTarget: true,
    };
    sandbox.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify([profile]));
    const app = desktop.launch();
    const reader = await ScreenReader.start(desktop);
    await reader.press(/^Connect Velto$/);
    await reader.press(/^Mount connected Velto/);
    await until('the mount', () => sandbox.mounts().includes(target));

    await app.closeWindow();
    expect(await app.exitCode).toBe(0);
    expect(cores()).toEqual([]);
    expect(readFileSync(join(target, 'hello.txt'), 'utf8')).toBe('hello');
    expect(app.standardError).not.toContain('CRITICAL');
  });
});

describe('a tray action', () => {
  test('that fails says why in a notification', async () => {
    const desktop = await Desktop.start(sandbox);
    sandbox.write(
      '.config/com.harnix.velto.desktop/profiles.json',
      JSON.stringify([{ id: 'a', name: 'Added', kind: 'sftp', target: '/mnt/a' }]),
    );
    const app = desktop.launch();
    await app.closeWindow();
    await app.tray.choose('↑  Mount: Added');
    await expect
      .poll(() => desktop.notifications())
      .toEqual([
        {
          application: 'Velto',
          summary: "Velto could not mount 'Added'",
          body: 'Connect SFTP before mounting this profile.',
        },
      ]);
    expect(await app.isVisible()).toBe(false);
  });
});
