import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { Desktop, type PanelPart, productPath } from '../support/desktop';
import { Sandbox, until } from '../support/sandbox';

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

describe('closing the window', () => {
  test('hides it where a panel shows the tray icon', async () => {
    const desktop = await Desktop.start(sandbox);
    const app = desktop.launch();
    await until('the window', () => app.isVisible());
    const window = (await app.window())!;
    await app.closeWindow();
    expect(await windowState(desktop, window)).toBe('Withdrawn');
    await app.tray.choose('Show Velto');
    await until('the window to have the focus again', () => app.hasFocus());
  });

  test('hides it where there is no tray watcher but an old-style system tray', async () => {
    const desktop = await Desktop.start(sandbox, undefined, ['notifications']);
    desktop.start('trayer', '--edge', 'top');
    const tray = () => desktop.run('xdotool', 'search', '--onlyvisible', '--class', '^trayer$');
    await until('the system tray', () => tray().then(Boolean, () => false));
    const app = desktop.launch();
    await until('the window', () => app.isVisible());
    const window = (await app.window())!;
    await app.closeWindow();
    expect(await windowState(desktop, window)).toBe('Withdrawn');
    await app.tray.choose('Show Velto');
    await until('the window to have the focus again', () => app.hasFocus());
  });

  test.each<[string, PanelPart[]]>([
    ['no tray watcher', ['notifications']],
    ['a tray watcher that no panel has joined', ['watcher', 'notifications']],
  ])('minimises it where there is %s, and a second start brings it back', async (_, panel) => {
    const desktop = await Desktop.start(sandbox, undefined, panel);
    const app = desktop.launch();
    await until('the window', () => app.isVisible());
    const window = (await app.window())!;
    await app.closeWindow();
    expect(await windowState(desktop, window)).toBe('Iconic');

    expect(await desktop.launch().exitCode).toBe(0);
    await until('the window to have the focus again', () => app.hasFocus());
    expect(await windowState(desktop, window)).toBe('Normal');
    expect(cores()).toEqual([app.process.pid]);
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
