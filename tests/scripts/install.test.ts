// scripts/install as a user runs it, into a home of the test's own, and the application menu's way of starting Velto.

import { spawnSync } from 'node:child_process';
import { once } from 'node:events';
import {
  accessSync,
  chmodSync,
  constants,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  realpathSync,
  rmSync,
  statSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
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
    // Where the user's own folders would be, were they moved elsewhere.
    env: {
      ...process.env,
      ...sandbox.env,
      XDG_DATA_HOME: sandbox.path('.local/share'),
      XDG_CACHE_HOME: sandbox.path('.cache'),
      XDG_CONFIG_HOME: sandbox.path('.config'),
    },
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
  let started: number | undefined;
  await until('the window of the installed program', async () => {
    started = sandbox.processes().find(({ pid }) => programOf(pid) === program)?.pid;
    if (started === undefined) return false;
    window = await desktop
      .run('xdotool', 'search', '--all', '--onlyvisible', '--pid', String(started), '--name', '.')
      .catch(() => undefined);
    return window !== undefined;
  });
  const properties = await desktop.run('xprop', '-id', window!, 'WM_CLASS', '_GTK_APPLICATION_ID');
  const [instance, windowClass] = [...properties.matchAll(/"([^"]*)"/g)].map(([, text]) => text);
  expect(
    [instance, windowClass].includes(entry.get('StartupWMClass')!) || properties.includes(`"${id}"`),
    properties,
  ).toBe(true);

  // What the window kept goes too, its storage and its cache, once Velto has ended; the profiles stay, and the
  // script says where.
  await until('the window to keep its storage', () =>
    filesIn(local).some((name) => name.startsWith(`share/${id}/`)),
  );
  process.kill(started!);
  await until('the installed program to end', () => programOf(started!) === undefined);
  sandbox.write(`.cache/${id}/WebKitCache/entry`, 'cached');
  sandbox.write(`.config/${id}/profiles.json`, '[]');
  const removal = install('--remove');
  expect(removal).toContain('Removing Velto');
  expect(removal).toContain(`The profiles and the rclone remotes stay in ${sandbox.path('.config', id)};`);
  expect(filesIn(local)).toEqual([]);
  expect(filesIn(sandbox.path('.cache')).filter((name) => name.startsWith(`${id}/`))).toEqual([]);
  expect(filesIn(sandbox.path('.config'))).toContain(`${id}/profiles.json`);
});

test('with sudo there but refused, says which packages to install as root', () => {
  expect(process.getuid!(), 'a throwaway user is made as root').toBe(0);
  // The script is copied where the new user can read it; only the function that installs is run.
  const folder = realpathSync(mkdtempSync(join(tmpdir(), 'velto-sudo-')));
  const user = `velto-test-${process.pid}`;
  try {
    chmodSync(folder, 0o755);
    mkdirSync(join(folder, 'scripts'));
    copyFileSync(join(projectRoot, 'scripts/lib.sh'), join(folder, 'scripts/lib.sh'));
    expect(spawnSync('useradd', ['--no-create-home', '--home-dir', folder, user]).status).toBe(0);
    // Without a terminal of its own, sudo cannot ask for a password, as in a job that runs unattended.
    const script = 'source scripts/lib.sh; install_packages velto-absent';
    const run = spawnSync('setsid', ['-w', 'runuser', '-u', user, '--', 'bash', '-c', script], {
      cwd: folder,
      env: { PATH: process.env.PATH, HOME: folder, LANG: 'C.UTF-8' },
      encoding: 'utf8',
    });
    expect(run.status, run.stderr).toBe(1);
    expect(run.stderr).toContain(
      `These packages are missing, and sudo did not let ${user} install them: velto-absent\n` +
        'Install them as root, then run this again:\n' +
        '    apt-get update && apt-get install --no-install-recommends velto-absent\n',
    );
  } finally {
    spawnSync('userdel', [user]);
    rmSync(folder, { recursive: true, force: true });
  }
});
