import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, beforeAll, beforeEach, describe, expect, onTestFinished, test } from 'vitest';
import { launchChromium } from '../support/browser';
import type { Desktop } from '../support/desktop';
import { projectRoot, until } from '../support/sandbox';
import { Picture } from '../support/screen';
import { findWindow, privateOrigin, waitForWindow, WindowsApp, WindowsProgram } from '../support/windows-app';
import { WineMachine } from '../support/wine';

const testLoader = 'test-loader/WebView2Loader.dll';
const program = 'C:\\Velto 한글\\velto.exe';

let machine: WineMachine;
let desktop: Desktop;
let localData: string;
let launched: WindowsApp[];

const processesOf = (name: string) =>
  machine.processes().filter(({ commandLine }) => commandLine[0].endsWith(name));
const xdotool = (...args: string[]) => desktop.run('xdotool', ...args);
const profilesFile = () => machine.hostPath(`${machine.appFolder}\\profiles.json`);

beforeAll(async () => {
  machine = new WineMachine();
  localData = `${machine.userProfile}\\AppData\\Local`;
  machine.install('velto.exe', program);
  machine.install(testLoader, 'C:\\Velto 한글\\WebView2Loader.dll');
  desktop = await machine.startDesktop();
  return () => machine.close();
});

beforeEach(() => {
  launched = [];
  storeProfiles();
});

afterEach(async () => {
  await killVelto();
  expect(launched.flatMap((app) => app.events('fault'))).toEqual([]);
});

async function killVelto(): Promise<void> {
  for (const { pid } of processesOf('velto.exe')) process.kill(pid, 'SIGKILL');
  await until('the window to go', async () => !(await findWindow(desktop, 'Velto')));
}

function storeProfiles(...names: string[]): void {
  mkdirSync(machine.hostPath(machine.appFolder), { recursive: true });
  const profiles = names.map((name, index) => ({ id: `p${index}`, name, kind: 'sftp', target: 'X:' }));
  writeFileSync(profilesFile(), JSON.stringify(profiles));
}

async function launch(path = program): Promise<WindowsApp> {
  const app = new WindowsApp(desktop, path);
  launched.push(app);
  await until('the first page', () => app.events('navigate').length > 0);
  return app;
}

async function focus(title: string): Promise<void> {
  await xdotool('windowactivate', '--sync', await waitForWindow(desktop, title));
}

/** Confirms the message box, which is all that is left on the screen, and gives the exit code. */
async function dismissError(app: WindowsProgram, sentence: string) {
  await expect.poll(() => app.standardError).toContain(sentence);
  await waitForWindow(desktop, 'Velto');
  await until('the message box to close', async () => {
    await xdotool('key', 'Return');
    return !app.isRunning;
  });
  return app.exitCode;
}

describe('velto.exe', () => {
  test('is a windowed program that needs no compiler runtime, with its manifest and version', () => {
    const file = machine.hostPath(program);
    const headers = execFileSync('x86_64-w64-mingw32-objdump', ['-p', file], {
      encoding: 'utf8',
      maxBuffer: 1 << 26,
    });
    expect(headers.match(/^Subsystem.*/m)![0]).toContain('Windows GUI');
    expect(headers.match(/DLL Name: (lib|WebView2|cldapi).*/gi)).toBeNull();

    const content = readFileSync(file);
    const parts = ['level="asInvoker"', 'PerMonitorV2', Buffer.from('ProductVersion', 'utf16le')];
    expect(parts.filter((part) => !content.includes(part))).toEqual([]);
  });

  test('opens at its size, and the view follows the window', async () => {
    const app = await launch();
    const window = await waitForWindow(desktop, 'Velto');
    const bounds = () => app.events('bounds').at(-1);
    expect(bounds()).toEqual([0, 0, 1520, 940]);
    expect(app.events('visible')).toEqual([1]);
    // The view has nothing to draw, so the window's own background shows: the dark one, which the view has too.
    const geometry = await xdotool('getwindowgeometry', '--shell', window);
    const [x, y] = ['X', 'Y'].map((name) => Number(new RegExp(`^${name}=(\\d+)$`, 'm').exec(geometry)![1]));
    const painted = Picture.ofXvfbScreen(desktop.screenFile).colourAt(x + 760, y + 470);
    const [red, green, blue] = [1, 3, 5].map((at) => parseInt(painted.slice(at, at + 2), 16));
    expect(Math.max(red, green, blue), painted).toBeLessThan(0x40);
    expect(app.events('background')).toEqual([[255, red, green, blue]]);
    expect(app.events('developer tools')).toEqual([0]);
    expect(app.events('data folder')).toEqual([`${localData}\\com.harnix.velto.desktop\\WebView2`]);
    await expect.poll(() => app.events('focus')).toContain(0);

    await xdotool('windowsize', window, '600', '400');
    await expect.poll(bounds).toEqual([0, 0, 1180, 760]);

    const moves = app.events('moved').length;
    await app.ask('change monitor');
    await expect.poll(() => bounds()[2]).toBeGreaterThan(1300);
    expect(app.events('moved').length).toBeGreaterThan(moves);
  });

  test('serves the page and answers its calls, but not those of another origin', async () => {
    const name = `"');alert(1)//</script>\\ 한글 😀`;
    storeProfiles(name);
    const app = await launch();
    const browser = await launchChromium();
    onTestFinished(() => browser.close());
    const page = await browser.newPage();
    await app.showIn(page);
    await page.getByRole('option', { name }).waitFor();

    const hasMenu = (element: Element) =>
      element.dispatchEvent(
        new MouseEvent('contextmenu', { bubbles: true, cancelable: true, composed: true }),
      );
    expect(await page.getByRole('option', { name }).evaluate(hasMenu)).toBe(false);
    expect(await page.getByRole('textbox').first().evaluate(hasMenu)).toBe(true);
    await page.close();

    for (const address of ['https://site.example/', `${privateOrigin}.example/`, 'about:blank'])
      expect(await app.call('load_dashboard', address)).toMatchObject({
        error: expect.stringContaining('not allowed'),
      });
    expect(await app.ask('list objects')).toEqual(['environment', 'view', 'controller']);
  });

  test('never leaves its origin, and only web links reach the browser', async () => {
    const opened = machine.write('opened', '');
    machine.script('xdg-open', `echo "$1" >> ${opened}`);
    const app = await launch();

    expect(await app.ask('navigate', { address: `${privateOrigin}/index.html` }), 'cancelled').toBe(false);
    for (const address of ['mailto:a@site.example', 'about:blank', 'http://site.example/'])
      expect(await app.ask('navigate', { address }), 'cancelled').toBe(true);
    for (const address of [`${privateOrigin}/`, 'ftp://site.example/', 'https://site.example/map'])
      expect(await app.ask('open window', { address }), 'handled').toBe(true);
    await expect
      .poll(() => readFileSync(opened, 'utf8').trim().split('\n').sort())
      .toEqual(['http://site.example/', 'https://site.example/map']);
  });

  test('hides on close, and is shown and quit from a tray icon that outlives the taskbar', async () => {
    const app = await launch();
    await focus('Velto');
    await xdotool('key', 'alt+F4');
    await until('the window to go', async () => !(await findWindow(desktop, 'Velto')));
    await app.call('load_dashboard');

    const focusings = app.events('focus').length;
    const first = await app.openMenu('left');
    expect(first.filter(({ text }) => text !== '-')).toMatchObject([
      { text: 'Show Velto', enabled: true },
      { text: 'No profiles saved', enabled: false },
      { text: 'Quit Velto', enabled: true },
    ]);
    await app.click(first[0]);
    await waitForWindow(desktop, 'Velto');
    await expect.poll(() => app.events('focus').length).toBeGreaterThan(focusings);

    expect(await app.ask('restart taskbar'), 'there was an icon').toBe(true);
    storeProfiles('R&D_files');
    await app.call('load_dashboard');
    const second = await app.openMenu('right');
    expect(second.map(({ text }) => text)).toEqual([
      'Show Velto',
      '-',
      '↑  Mount: R&&D_files',
      '-',
      'Quit Velto',
    ]);

    // Calls are answered while the menu is open, and the click means what the menu shows, not what has replaced it.
    storeProfiles('A', 'B', 'C');
    await app.call('load_dashboard');
    expect(await app.ask('read menu')).toEqual(second);
    await app.click(second[4]);
    expect(await app.exitCode).toBe(0);
    await expect.poll(() => app.events('close')).toHaveLength(1);
  });

  test('quits on close where the notification area has refused its icon', async () => {
    const app = await launch();
    expect(await app.ask('refuse tray icon'), 'the import was found').toBe(true);
    expect(await app.ask('restart taskbar'), 'there was an icon').toBe(true);
    await focus('Velto');
    await xdotool('key', 'alt+F4');
    expect(await app.exitCode).toBe(0);
    await expect.poll(() => app.events('close')).toHaveLength(1);
  });

  test('says in a balloon why a mount from the tray failed', async () => {
    storeProfiles('Box');
    const app = await launch();
    await app.call('load_dashboard');
    expect(await app.ask('read balloons')).toEqual([]);
    await app.choose('↑  Mount: Box');
    await expect.poll(() => app.ask('read balloons')).toEqual(['Connect SFTP before mounting this profile.']);
  });

  test('a second start brings the hidden window forward and ends with 0, and one instance remains', async () => {
    const app = await launch();
    await focus('Velto');
    await xdotool('key', 'alt+F4');
    await until('the window to go', async () => !(await findWindow(desktop, 'Velto')));
    const focusings = app.events('focus').length;

    const second = new WindowsProgram(desktop, [program]);
    expect(await second.exitCode).toBe(0);
    await waitForWindow(desktop, 'Velto');
    await expect.poll(() => app.events('focus').length).toBeGreaterThan(focusings);
    expect(processesOf('velto.exe')).toHaveLength(1);
    expect(second.standardError).toBe('');
  });

  test('a start beside an instance with more rights hands over to it as well', async () => {
    const app = await launch();
    await focus('Velto');
    await xdotool('key', 'alt+F4');
    await until('the window to go', async () => !(await findWindow(desktop, 'Velto')));
    const focusings = app.events('focus').length;

    // As a normal start sees the mutex of an instance run as an administrator: it can only wait on it.
    machine.install('velto-test-restrict-mutex.exe', 'C:\\restrict-mutex.exe');
    const restrict = new WindowsProgram(desktop, [
      'C:\\restrict-mutex.exe',
      'Local\\com.harnix.velto.desktop',
    ]);
    expect(await restrict.exitCode).toBe(0);

    const second = new WindowsProgram(desktop, [program]);
    expect(await second.exitCode).toBe(0);
    expect(second.standardError).toBe('');
    await waitForWindow(desktop, 'Velto');
    await expect.poll(() => app.events('focus').length).toBeGreaterThan(focusings);
    expect(processesOf('velto.exe')).toHaveLength(1);
  });

  test('brings the page back after a crash, unless it never got going', async () => {
    const [browser, renderer, helper] = [0, 1, 6];
    const app = await launch();
    await app.ask('crash', { kind: helper });
    await app.call('load_dashboard');
    await app.ask('crash', { kind: renderer });
    expect(app.events('reload')).toHaveLength(1);

    await app.call('load_dashboard');
    await app.ask('crash', { kind: browser });
    await expect.poll(() => app.events('navigate')).toHaveLength(2);
    expect(await app.ask('list objects')).toEqual(['environment', 'view', 'controller']);

    await app.ask('crash', { kind: renderer });
    expect(await dismissError(app, 'The web view ended before it had loaded the page.')).toBe(101);
  });

  test.each([
    ['missing', 'The Microsoft Edge WebView2 Runtime is missing. Install it from https://'],
    ['broken', 'Failed to start the web view: Access denied. (0x80070005)'],
  ])('says so when the runtime is %s', async (state, sentence) => {
    const app = new WindowsProgram(desktop, [program], { VELTO_TEST_WEB_VIEW: state });
    expect(await dismissError(app, sentence)).toBe(101);
  });

  test('takes the loader from its own folder only, and says so when it is not there', async () => {
    machine.install('velto.exe', 'C:\\alone\\velto.exe');
    const app = new WindowsProgram(desktop, ['C:\\alone\\velto.exe'], { WINEPATH: 'C:\\Velto 한글' });
    expect(await dismissError(app, 'WebView2Loader.dll is missing')).toBe(101);
  });
});

describe('the installer', () => {
  const key = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.harnix.velto.desktop';
  const make = (loader: string, output: string) =>
    promisify(execFile)(join(projectRoot, 'scripts/installer'), [output], {
      env: { ...process.env, VELTO_WEBVIEW2_LOADER: loader && join(projectRoot, 'build/windows', loader) },
    });
  const run = (...command: string[]) => new WindowsProgram(desktop, command).exitCode;

  test.each(['', 'absent.dll', 'velto.exe'])("is not made with '%s' as the loader", async (loader) => {
    const output = machine.path('refused.exe');
    await expect(make(loader, output)).rejects.toThrow('Set VELTO_WEBVIEW2_LOADER');
    expect(existsSync(output)).toBe(false);
  });

  test('installs, updates once Velto has ended, and uninstalls all but the profiles', async () => {
    const setup = 'C:\\velto-setup.exe';
    const folder = `${localData}\\Programs\\Velto`;
    const loader = machine.hostPath(`${folder}\\WebView2Loader.dll`);
    const uninstaller = machine.hostPath(`${folder}\\uninstall.exe`);
    const startMenu = `${machine.userProfile}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs`;
    const shortcut = machine.hostPath(`${startMenu}\\Velto.lnk`);
    await make(testLoader, machine.hostPath(setup));
    storeProfiles('Kept');

    expect(await run(setup, '/S')).toBe(0);
    expect(readdirSync(machine.hostPath(folder))).toEqual([
      'WebView2Loader.dll',
      'uninstall.exe',
      'velto.exe',
    ]);
    expect(readFileSync(loader).equals(readFileSync(join(projectRoot, 'build/windows', testLoader)))).toBe(
      true,
    );
    expect(existsSync(shortcut)).toBe(true);
    expect(await run('reg', 'query', key)).toBe(0);
    expect(processesOf('velto.exe')).toEqual([]);

    const old = await launch(`${folder}\\velto.exe`);
    rmSync(uninstaller);
    const update = new WindowsProgram(desktop, [setup, '/S', '/UPDATE']);
    await until('the installer', () => processesOf('velto-setup.exe').length > 0);
    await old.call('load_dashboard');
    const menu = await old.openMenu('right');
    expect([update.isRunning, existsSync(uninstaller)]).toEqual([true, false]);
    await old.click(menu.at(-1)!);
    expect(await old.exitCode).toBe(0);
    expect(await update.exitCode).toBe(0);
    await waitForWindow(desktop, 'Velto');

    await run(`${folder}\\uninstall.exe`, '/S');
    await killVelto();
    await expect.poll(() => run('reg', 'query', key)).toBe(1);
    expect([machine.hostPath(folder), shortcut].filter(existsSync)).toEqual([]);
    expect(readFileSync(profilesFile(), 'utf8')).toContain('Kept');
  });
});
