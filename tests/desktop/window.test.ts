import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { AutomatedPage } from '../support/automated-page';
import { Desktop, productPath } from '../support/desktop';
import { freeProfileId, Sandbox, until } from '../support/sandbox';
import { Picture } from '../support/screen';
import { ScreenReader } from '../support/screen-reader';
import { startWebDav } from '../support/servers';

let sandbox: Sandbox;
let desktop: Desktop;

beforeEach(async () => {
  sandbox = new Sandbox();
  desktop = await Desktop.start(sandbox);
});
afterEach(() => sandbox.close());

function storeProfiles(...profiles: object[]): void {
  sandbox.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify(profiles));
}

const menuWith = (...items: string[]) => ['Show Velto', '-', ...items, '-', 'Quit Velto'];

/** How light a colour "#rrggbb" is, from 0 to 1. */
function luma(colour: string): number {
  const [red, green, blue] = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16) / 255);
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

describe('the product', () => {
  test('connects and mounts from its window, hides on close, and is shown, unmounted and quit from the tray', async () => {
    const server = await startWebDav(sandbox);
    writeFileSync(server.fileOf('hello.txt'), 'hello');
    const [name, target] = ['R&D_files', sandbox.path('mnt')];
    storeProfiles({ ...server.profile, id: await freeProfileId(), name, target, autoCreateTarget: true });

    const app = desktop.launch();
    await expect.poll(() => app.tray.texts()).toEqual(menuWith(`↑  Mount: ${name}`));
    const reader = await ScreenReader.start(desktop);
    await reader.press(/^Connect Velto$/);
    await reader.press(/^Mount connected Velto/);
    await expect.poll(() => app.tray.texts()).toEqual(menuWith(`⏏  Unmount: ${name}`));
    expect(readFileSync(join(target, 'hello.txt'), 'utf8')).toBe('hello');

    await app.closeWindow();
    await app.tray.choose('Show Velto');
    await until('the window to have the focus again', () => app.hasFocus());

    await app.tray.choose(`⏏  Unmount: ${name}`);
    await expect.poll(() => app.tray.texts()).toEqual(menuWith(`↑  Mount: ${name}`));
    expect(sandbox.mounts()).not.toContain(target);

    await app.tray.choose(`↑  Mount: ${name}`);
    await expect.poll(() => app.tray.texts()).toEqual(menuWith(`⏏  Unmount: ${name}`));
    expect(await app.quit()).toBe(0);
    expect(app.standardError).not.toContain('CRITICAL');
    expect(desktop.notifications(), 'a tray action that works tells nothing').toEqual([]);
    expect(readFileSync(join(target, 'hello.txt'), 'utf8'), 'the mount outlives the application').toBe(
      'hello',
    );
  });

  test('opens at its size, opens no port, and keeps the tray in step while it is hidden', async () => {
    const app = desktop.launch();
    await expect.poll(() => app.tray.texts()).toEqual(menuWith('No profiles saved'));
    expect((await app.tray.items())[2].enabled).toBe(false);
    expect(await app.tray.property('Status')).toBe('Active');
    expect(existsSync(await app.tray.property('IconName'))).toBe(true);

    await until('the window', () => app.isVisible());
    const properties = await desktop.run('xprop', '-id', (await app.window())!);
    expect(properties).toContain('_NET_WM_NAME(UTF8_STRING) = "Velto"');
    expect(properties).toContain('minimum size: 1180 by 760');
    expect(properties).toContain('Icon (32 x 32)');
    expect(await desktop.run('xdotool', 'getwindowgeometry', (await app.window())!)).toContain('1520x940');

    await app.closeWindow();
    storeProfiles({ id: 'a', name: 'Added', kind: 'sftp', target: '/mnt/a' });
    await expect.poll(() => app.tray.texts()).toEqual(menuWith('↑  Mount: Added'));

    const listeners = await desktop.run('ss', '--listening', '--tcp', '--processes');
    for (const { pid } of sandbox.processes()) expect(listeners).not.toContain(`pid=${pid},`);
    expect(app.standardError).toContain('[updater] unavailable: ');
  });

  test("is the page's dark colour from its first frame, and never light, until the page is drawn", async () => {
    // Every placement of the window on the screen has this part of the screen inside it. Every 8th point is read.
    const step = 8;
    const inside = { x: 400 / step, y: 300 / step, width: 800 / step, height: 400 / step };
    const desktopAlone = Picture.ofXvfbScreen(desktop.screenFile, step);
    const app = desktop.launch();

    // The screen, as often as it can be read, from the start until the window has covered most of that part for two
    // seconds. On a busy machine a window can take longer than that from its first point on the screen to its whole.
    const points = inside.width * inside.height;
    const covers = (colours: Map<string, number>) =>
      [...colours.values()].reduce((sum, count) => sum + count, 0) > points / 2;
    const frames: Picture[] = [];
    let shownAt: number | undefined;
    for (const startedAt = Date.now(); shownAt === undefined || Date.now() - shownAt < 2000;) {
      const frame = Picture.ofXvfbScreen(desktop.screenFile, step);
      frames.push(frame);
      if (shownAt === undefined && covers(frame.colours(inside, desktopAlone))) shownAt = Date.now();
      if (Date.now() - startedAt > 60_000) throw new Error('The window did not show within a minute.');
      await sleep(0);
    }
    await until('the window', () => app.isVisible());

    const changes = frames.map((frame) => frame.colours(inside, desktopAlone));
    const lightShares = changes.map(
      (colours) =>
        [...colours].filter(([colour]) => luma(colour) > 0.75).reduce((sum, [, count]) => sum + count, 0) /
        points,
    );
    expect(Math.max(...lightShares), `of ${frames.length} frames`).toBeLessThan(0.2);

    // Its first colour, once it covers most of that part, is one that covers much of the page once it is drawn.
    const covering = changes.find(covers)!;
    const [first] = [...covering].sort(([, one], [, other]) => other - one)[0];
    const drawn = frames
      .at(-1)!
      .colours({ x: 0, y: 0, width: desktopAlone.width, height: desktopAlone.height });
    expect(drawn.get(first)! / (desktopAlone.width * desktopAlone.height), first).toBeGreaterThan(0.1);
    expect(await app.quit()).toBe(0);
  });

  test('says so when there is no display', () => {
    const { status, stderr } = spawnSync(productPath, { env: sandbox.env, encoding: 'utf8' });
    expect(stderr).toContain('error while building Velto: There is no display');
    expect(status).toBe(101);
  });
});

describe('the page', () => {
  test('is answered with data, within its permissions, and its polls leave the tray menu alone', async () => {
    const page = await AutomatedPage.launch(desktop);
    const name = `"');alert(1)//</script>\u2028\\ 한글 😀`;
    const profile = { name, kind: 'sftp', sftpHost: 'host', target: '/mnt/a' };
    expect(await page.invoke('save_profile', { profile })).toMatchObject({ value: { profiles: [{ name }] } });
    expect(await page.invoke('delete_profile', { id: ' ' })).toEqual({ error: 'Profile id is required.' });
    expect(await page.invoke('updater.check')).toEqual({ error: 'Command updater.check not allowed by ACL' });
    expect(await page.evaluate('return typeof window.webkit?.messageHandlers?.velto')).toBe('undefined');

    const items = await page.app.tray.items();
    expect(items[2].text).toBe(`↑  Mount: ${name}`);
    await page.invoke('load_dashboard');
    expect(await page.app.tray.items()).toEqual(items);
  });

  test('shows a tray action that failed while the window was hidden, once it is shown again', async () => {
    storeProfiles({ id: 'box', name: 'Box', kind: 'sftp', sftpHost: 'host', target: sandbox.path('box') });
    const page = await AutomatedPage.launch(desktop);
    await page.app.closeWindow();
    await page.app.tray.choose('↑  Mount: Box');
    await expect
      .poll(() => desktop.notifications().map(({ summary }) => summary))
      .toEqual(["Velto could not mount 'Box'"]);

    // Not every desktop shows notifications, and the page is told too.
    await page.app.tray.choose('Show Velto');
    const toasts = `return [...document.querySelectorAll('cds-toast-notification')].map((toast) =>
      [toast.getAttribute('kind'), toast.querySelector('.ts-toast__title').textContent].join(' | '))`;
    const [{ body }] = desktop.notifications();
    await until('the toast', async () => (await page.evaluate<string[]>(toasts)).length > 0);
    expect(await page.evaluate(toasts)).toEqual([`error | ${body}`]);
  });

  test('opens a long failure at its top, in a room that shows its scroll bar', async () => {
    // WebKit's own scroll bars show only while the pointer is over them.
    const target = join(sandbox.write('file', ''), `${'a-folder-whose-name-goes-on/'.repeat(14)}Drive`);
    storeProfiles({ id: 'long', name: 'Long', kind: 'velto', target, autoCreateTarget: true });
    sandbox.write(
      '.config/com.harnix.velto.desktop/rclone.conf',
      '[velto-long]\ntype = webdav\nurl = http://127.0.0.1:9/\n',
    );
    const page = await AutomatedPage.launch(desktop);
    await page.click('.editor-actions cds-button:nth-child(2)');
    const room = `const room = document.querySelector('.ts-toast-stack');
      const toast = room?.querySelector('cds-toast-notification');
      if (!toast) return null;
      const close = toast.shadowRoot.querySelector('button').getBoundingClientRect();
      const shown = room.getBoundingClientRect();
      return {
        title: toast.querySelector('.ts-toast__title').textContent.slice(0, 33),
        belowFirstLine: Math.round(toast.getBoundingClientRect().top - shown.top - parseFloat(getComputedStyle(room).paddingTop)),
        closeInView: close.top >= shown.top && close.bottom <= shown.bottom,
        scrolls: room.scrollHeight > room.clientHeight,
        scrollBarShows: room.offsetWidth - room.clientWidth > 0,
      }`;
    await expect
      .poll(() => page.evaluate(room))
      .toEqual({
        title: 'Failed to create target directory',
        belowFirstLine: 0,
        closeInView: true,
        scrolls: true,
        scrollBarShows: true,
      });
  });

  test('never leaves its origin, and only web links reach the browser', async () => {
    const opened = sandbox.write('opened', '');
    const handled = ['http', 'https', 'ssh']
      .map((scheme) => `x-scheme-handler/${scheme}`)
      .concat('text/plain');
    sandbox.script('browser', `echo "$1" >> ${opened}`);
    sandbox.write(
      '.local/share/applications/browser.desktop',
      '[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n',
    );
    const defaults = handled.map((type) => `${type}=browser.desktop\n`).join('');
    sandbox.write('.config/mimeapps.list', `[Default Applications]\n${defaults}`);
    const openedLinks = () => readFileSync(opened, 'utf8').split('\n').filter(Boolean);

    const page = await AutomatedPage.launch(desktop);
    await page.evaluate('window.isSamePage = true');
    const addresses = [
      'ssh://host',
      `file://${opened}`,
      'velto://other/',
      'about:blank',
      'http://site.example/',
    ];
    for (const address of addresses) await page.evaluate('location.href = arguments[0]', address);
    await expect.poll(openedLinks).toEqual(['http://site.example/']);

    await page.click('.file-map-panel cds-button');
    await page.click('.file-map-panel a');
    await expect.poll(openedLinks).toEqual(['http://site.example/', expect.stringMatching(/^https:/)]);
    expect(await page.evaluate('return window.isSamePage')).toBe(true);
  });

  test('keeps its language over a restart', async () => {
    const first = desktop.launch();
    await until('the window', () => first.isVisible());
    const reader = await ScreenReader.start(desktop);
    await reader.press(/^Language/i, 'dropdown');
    await reader.press(/^한국어/, 'option');
    await reader.press(/^추가/);
    expect(await first.quit()).toBe(0);

    desktop.launch();
    await reader.press(/^추가/);
  });

  test('comes back when its process has crashed', async () => {
    const app = desktop.launch();
    const reader = await ScreenReader.start(desktop);
    await reader.press(/^Refresh$/);
    const { pid } = sandbox
      .processes()
      .find(({ commandLine }) => commandLine[0].endsWith('WebKitWebProcess'))!;
    process.kill(pid, 'SIGKILL');

    storeProfiles({ id: 'a', name: 'Added', kind: 'sftp', target: '/mnt/a' });
    await reader.press(/^Added/, 'option');
    expect(await app.quit()).toBe(0);
  });

  test('waiting for a consent holds up neither the window nor the tray, and quitting ends the wait', async () => {
    sandbox.script('rclone', 'exec sleep 600');
    const isAuthorizing = () => sandbox.processes().some(({ commandLine }) => commandLine[1] === '600');
    const page = await AutomatedPage.launch(desktop);
    const profile = { name: 'Box', kind: 'dropbox', target: '/mnt/box' };
    await page.evaluate(`veltoShell.invoke('connect_dropbox', { profile: arguments[0] })`, profile);
    await until('rclone authorize', isAuthorizing);

    await page.app.closeWindow();
    await page.app.tray.choose('Show Velto');
    await until('the window', () => page.app.isVisible());
    expect(await page.app.quit()).toBe(0);
    expect(isAuthorizing()).toBe(false);
    expect(JSON.parse(sandbox.readConfig('profiles.json'))).toMatchObject([profile]);
  });
});
