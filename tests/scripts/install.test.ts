// scripts/install as a user runs it, into a home of the test's own, and the application menu's way of starting Velto.

import { spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { accessSync, constants, readdirSync, readFileSync, readlinkSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { Desktop, productPath } from '../support/desktop';
import { projectRoot, Sandbox, until } from '../support/sandbox';

const id = 'com.harnix.velto.desktop';

let sandbox: Sandbox;
let desktop: Desktop;

beforeEach(async () => {
  sandbox = new Sandbox();
  desktop = await Desktop.start(sandbox);
});
afterEach(() => sandbox.close());

function install(...args: string[]): string {
  const run = spawnSync(join(projectRoot, 'scripts/install'), args, {
    env: { ...process.env, ...sandbox.env },
    encoding: 'utf8',
  });
  expect(run.status, run.stderr).toBe(0);
  return run.stdout;
}

function filesIn(folder: string): string[] {
  const names = readdirSync(folder, { recursive: true, encoding: 'utf8' });
  return names.filter((name) => !statSync(join(folder, name)).isDirectory()).sort();
}

function programOf(pid: number): string | undefined {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return undefined; // It has ended meanwhile.
  }
}

/** The keys of the main group of a desktop entry. */
function readEntry(path: string): Map<string, string> {
  const lines = readFileSync(path, 'utf8').split('\n');
  expect(lines[0]).toBe('[Desktop Entry]');
  return new Map(
    lines.slice(1).flatMap((line) => (line.includes('=') ? [line.split(/=(.*)/s, 2)] : [])) as [
      string,
      string,
    ][],
  );
}

test('puts the program, its desktop entry and its icons under ~/.local, starts from the entry, and is removed again', async () => {
  const local = sandbox.path('.local');
  install();

  const icons = ['32x32', '128x128', '256x256'].map((size) => `share/icons/hicolor/${size}/apps/${id}.png`);
  expect(filesIn(local)).toEqual(
    [
      'bin/velto',
      `share/applications/${id}.desktop`,
      ...icons,
      `share/icons/hicolor/scalable/apps/${id}.svg`,
    ].sort(),
  );
  const program = join(local, 'bin/velto');
  accessSync(program, constants.X_OK);
  expect(readFileSync(program).equals(readFileSync(productPath)), 'the program that was built').toBe(true);

  const entryPath = join(local, 'share/applications', `${id}.desktop`);
  const validation = spawnSync('desktop-file-validate', [entryPath], { encoding: 'utf8' });
  expect(validation.error).toBeUndefined();
  expect(`${validation.stdout}${validation.stderr}`).toBe('');
  expect(validation.status).toBe(0);
  const entry = readEntry(entryPath);
  expect(entry.get('Exec')).toBe(`"${program}"`);
  expect(entry.get('Icon')).toBe(id);

  // As the menu does. The window must be the installed program's, and tell the desktop which entry it belongs to.
  // Velto would hold on to an output that is read, and so gio would seem never to end.
  const launcher = sandbox.spawn('gio', ['launch', entryPath], { env: desktop.env });
  expect((await once(launcher, 'exit'))[0]).toBe(0);
  let window: string | undefined;
  await until('the window of the installed program', async () => {
    const started = sandbox.processes().filter(({ pid }) => programOf(pid) === program);
    if (started.length === 0) return false;
    window = await desktop
      .run('xdotool', 'search', '--all', '--onlyvisible', '--pid', String(started[0].pid), '--name', '.')
      .catch(() => undefined);
    return window !== undefined;
  });
  const properties = await desktop.run('xprop', '-id', window!, 'WM_CLASS', '_GTK_APPLICATION_ID');
  const [instance, windowClass] = [...properties.matchAll(/"([^"]*)"/g)].map(([, text]) => text);
  expect(
    [instance, windowClass].includes(entry.get('StartupWMClass')!) || properties.includes(`"${id}"`),
    properties,
  ).toBe(true);

  // What the window itself keeps there is the user's, and stays.
  expect(install('--remove')).toContain('Removing Velto');
  expect(filesIn(local).filter((name) => !name.startsWith(`share/${id}/`))).toEqual([]);
});
