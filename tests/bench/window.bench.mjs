// Start-up and memory against a bare WebKitGTK window, and what the application costs while it only polls.
import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { AutomatedPage } from '../support/automated-page';
import { Desktop, productPath } from '../support/desktop';
import { projectRoot, Sandbox, until } from '../support/sandbox';
import { median } from './timing.mjs';

const barePath = join(projectRoot, 'build/linux/velto-bare-window');
const rounds = 5;
const idleSeconds = 30;
const dashboardLoads = 2000;

const sum = (values) => values.reduce((total, value) => total + value, 0);
const procFile = (pid, name) => readFileSync(`/proc/${pid}/${name}`, 'utf8');

/** The program's own process and WebKit's. */
function processesOf(app) {
  const children = (pid) => procFile(pid, `task/${pid}/children`).split(' ').filter(Boolean).map(Number);
  const webKit = app.desktop.sandbox
    .processes()
    .filter(({ commandLine }) => /WebKit\w+Process$/.test(commandLine[0]));
  return [...new Set([app.process.pid, ...children(app.process.pid), ...webKit.map(({ pid }) => pid)])];
}

const total = (app, measure) => sum(processesOf(app).map(measure));
const mebibytes = (pid) => /^Pss:\s+(\d+)/m.exec(procFile(pid, 'smaps_rollup'))[1] / 1024;
const descriptors = (pid) => readdirSync(`/proc/${pid}/fd`).length;
/** Fields 14 to 17 of `stat` count hundredths of a second, those of children that have ended too. */
const cpuSeconds = (pid) =>
  sum(procFile(pid, 'stat').split(') ')[1].split(' ').slice(11, 15).map(Number)) / 100;

/** Every tenth row of the window, without its frame and its scroll bar. */
function sampleScreen(desktop) {
  const file = openSync(desktop.screenFile);
  const header = Buffer.alloc(100);
  readSync(file, header);
  const firstPixel = header.readUInt32BE(0) + 12 * header.readUInt32BE(76);
  const rows = [];
  for (let y = 60; y < 960; y += 10) {
    const row = Buffer.alloc(4 * 1400);
    readSync(file, row, { position: firstPixel + y * header.readUInt32BE(48) + 4 * 100 });
    rows.push(row);
  }
  closeSync(file);
  return Buffer.concat(rows);
}

/** Two runs can round a few edge pixels differently. The dashboard's arrival changes about a thousand. */
function looksLike(screen, other) {
  const [ours, theirs] = [screen, other].map(({ buffer }) => new Uint32Array(buffer));
  let differing = 0;
  for (let index = 0; index < ours.length; index++) differing += ours[index] !== theirs[index];
  return differing < 100;
}

async function end(app) {
  const processes = processesOf(app);
  for (const pid of processes) process.kill(pid, 'SIGKILL');
  const isLeft = () => app.desktop.sandbox.processes().some(({ pid }) => processes.includes(pid));
  await until('the window to go', async () => !isLeft() && !(await app.isVisible()));
}

/** What the screen shows once the program has drawn everything. This run also warms the caches. */
async function finishedScreen(desktop, { path, env }) {
  const app = desktop.launch(path, env);
  await until('the window', () => app.isVisible());
  let screen;
  await until('the screen to settle', async () => {
    screen = sampleScreen(desktop);
    await sleep(4000);
    return screen.equals(sampleScreen(desktop));
  });
  await end(app);
  return screen;
}

async function measureStart(desktop, { path, env, finished }) {
  const began = performance.now();
  const app = desktop.launch(path, env);
  while (!looksLike(sampleScreen(desktop), finished)) {
    if (performance.now() - began > 30_000) throw new Error(`${path} did not draw what it drew before.`);
    await sleep(5);
  }
  const milliseconds = performance.now() - began;
  await sleep(2000);
  const memory = total(app, mebibytes);
  await end(app);
  return { milliseconds, memory };
}

async function startAndMemory(desktop) {
  const programs = [
    { path: barePath, runs: [] },
    // Velto switches GPU drawing off. Against a window that does so too, what is left is the cost of the page.
    { path: barePath, env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }, runs: [] },
    { path: productPath, runs: [] },
  ];
  for (const program of programs) program.finished = await finishedScreen(desktop, program);
  // In turns, so that a busy moment of the machine hits both.
  for (let round = 0; round < rounds; round++) {
    for (const program of programs) program.runs.push(await measureStart(desktop, program));
  }

  const compare = (name, key, unit, atMost) => {
    const [bare, withoutGpu, velto] = programs.map(({ runs }) => median(runs.map((run) => run[key])));
    return [
      { name: `${name}: bare window`, value: bare, unit },
      { name: `${name}: bare window without GPU drawing`, value: withoutGpu, unit },
      { name: `${name}: Velto`, value: velto, unit },
      { name: `${name}: Velto against the bare window`, value: velto / bare, unit: 'times', atMost },
    ];
  };
  return [...compare('start', 'milliseconds', 'ms', 1.6), ...compare('memory (PSS)', 'memory', 'MiB', 1.3)];
}

async function idle(desktop) {
  const app = desktop.launch();
  await sleep(10_000);
  const before = total(app, cpuSeconds);
  await sleep(idleSeconds * 1000);
  const value = (100 * (total(app, cpuSeconds) - before)) / idleSeconds;
  await end(app);
  return [{ name: 'idle with the poll running', value, unit: '% of a core', atMost: 1 }];
}

async function growth(desktop) {
  const page = await AutomatedPage.launch(desktop);
  // Ctrl+R loads the dashboard and renders it, as the poll does. Its answer is the next thing that the page receives.
  const load = (count) =>
    page.evaluate(
      `const receive = veltoReceive;
      for (let left = arguments[0]; left > 0; left--) {
        await new Promise((resolve) => {
          window.veltoReceive = (text) => (receive(text), setTimeout(resolve));
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, bubbles: true }));
        });
      }
      window.veltoReceive = receive;`,
      count,
    );
  const levelAfter = async (count) => {
    await load(count);
    await sleep(10_000); // For the garbage collector.
    return { memory: total(page.app, mebibytes), open: total(page.app, descriptors) };
  };

  const before = await levelAfter(dashboardLoads / 4);
  const after = await levelAfter(dashboardLoads);
  await end(page.app);
  const over = `over ${dashboardLoads} dashboard loads`;
  return [
    { name: `memory ${over}`, value: after.memory / before.memory, unit: 'times', atMost: 1.05 },
    { name: `descriptors gained ${over}`, value: after.open - before.open, unit: '', atMost: 0 },
  ];
}

export default async function () {
  const sandbox = new Sandbox();
  try {
    const profile = (kind) => ({ id: kind, name: kind, kind, target: sandbox.path(kind) });
    const profiles = ['dropbox', 's3', 'sftp'].map(profile);
    sandbox.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify(profiles));
    const desktop = await Desktop.start(sandbox);
    return [...(await startAndMemory(desktop)), ...(await idle(desktop)), ...(await growth(desktop))];
  } finally {
    await sandbox.close();
  }
}
