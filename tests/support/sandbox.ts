import { type ChildProcess, spawn, type SpawnOptions, spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { once } from 'node:events';
import {
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

export const projectRoot = fileURLToPath(new URL('../..', import.meta.url));

/** A user's home of its own. Closing it ends every process that was started in it, and leaves no mount behind. */
export class Sandbox {
  readonly home = realpathSync(mkdtempSync(join(tmpdir(), 'velto-test-')));
  readonly configDir = this.path('.config/com.harnix.velto.desktop');
  /** Programs in `bin` come first on PATH. Nothing of the developer's AWS or rclone set-up gets in. */
  readonly env: NodeJS.ProcessEnv = {
    HOME: this.home,
    PATH: `${this.path('bin')}:${process.env.PATH}`,
    LANG: 'C.UTF-8',
    VELTO_SANDBOX: this.home,
  };

  path(...names: string[]): string {
    return join(this.home, ...names);
  }

  folder(name: string): string {
    mkdirSync(this.path(name), { recursive: true });
    return this.path(name);
  }

  write(name: string, content: string | Uint8Array, mode?: number): string {
    this.folder(dirname(name));
    writeFileSync(this.path(name), content, { mode });
    return this.path(name);
  }

  /** Puts a shell script on PATH. */
  script(name: string, body: string): void {
    this.write(`bin/${name}`, `#!/bin/sh\n${body}\n`, 0o755);
  }

  /** A file of the application's folder. */
  readConfig(name: string): string {
    return readFileSync(join(this.configDir, name), 'utf8');
  }

  spawn(program: string, args: string[], options: SpawnOptions = {}): ChildProcess {
    const env = { ...this.env, ...options.env };
    return spawn(program, args, { cwd: this.home, stdio: 'ignore', ...options, env });
  }

  /** The live processes that descend from this sandbox, however far they have detached. */
  processes(): { pid: number; commandLine: string[] }[] {
    return readdirSync('/proc').flatMap((pid) => {
      try {
        const read = (file: string) => readFileSync(`/proc/${pid}/${file}`, 'utf8').split('\0');
        if (!/^\d+$/.test(pid) || !read('environ').includes(`VELTO_SANDBOX=${this.home}`)) return [];
        return [{ pid: Number(pid), commandLine: read('cmdline') }];
      } catch {
        return []; // It has ended, or is another user's.
      }
    });
  }

  /** The processes that run this subcommand of rclone. */
  rclone(subcommand: string) {
    return this.processes().filter(({ commandLine }) => commandLine[1] === subcommand);
  }

  /** The kernel's word on what is mounted in here. */
  mounts(): string[] {
    return readFileSync('/proc/self/mountinfo', 'utf8')
      .split('\n')
      .map((line) => line.split(' ')[4]?.replaceAll('\\040', ' '))
      .filter((place) => place?.startsWith(`${this.home}/`));
  }

  async close(): Promise<void> {
    await until('the processes to end', () => {
      const running = this.processes();
      for (const { pid } of running) killIfAlive(pid);
      return running.length === 0;
    });
    for (const place of this.mounts()) spawnSync('fusermount3', ['-uz', place]);
    rmSync(this.home, { recursive: true, force: true, maxRetries: 5 });
  }
}

function killIfAlive(pid: number): void {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // It has ended by itself meanwhile.
  }
}

export async function until(what: string, isSo: () => unknown, seconds = 60): Promise<void> {
  const deadline = Date.now() + seconds * 1000;
  while (!(await isSo())) {
    if (Date.now() > deadline) throw new Error(`Gave up waiting for ${what}.`);
    await sleep(20);
  }
}

/**
 * Stops a process, and returns once all of its threads have stopped. The first thread that takes the signal stops the
 * others, so on a busy machine, until it is given a processor, they go on serving.
 */
export async function stopProcess(pid: number): Promise<void> {
  process.kill(pid, 'SIGSTOP');
  const states = () =>
    readdirSync(`/proc/${pid}/task`).flatMap((thread) => {
      try {
        return [readFileSync(`/proc/${pid}/task/${thread}/stat`, 'utf8').split(') ')[1][0]];
      } catch {
        return []; // It has ended meanwhile.
      }
    });
  await until(`process ${pid} to stop`, () => states().every((state) => state === 'T' || state === 't'));
}

/** Velto derives a profile's remote-control port from its id, within this range. */
const remoteControlPorts = { first: 55720, count: 5000 };

const isRemoteControlPort = (port: number) =>
  port >= remoteControlPorts.first && port < remoteControlPorts.first + remoteControlPorts.count;

/**
 * The ports that `freePort` hands out lie below the range from which the system picks ports by itself, and far from
 * any profile's remote control. Each worker counts up through a part of its own, so that a port that a test has freed,
 * as when it stops a server to see what a mount makes of that, is not given to another test meanwhile.
 */
const portsPerWorker = 500;
const firstPortOfWorker = 20_000 + (Number(process.env.VITEST_POOL_ID ?? 0) % 24) * portsPerWorker;
let portsHandedOut = 0;

function tryListening(port: number): Promise<boolean> {
  const server = createServer();
  return new Promise((resolve, reject) => {
    server.once('error', (error: NodeJS.ErrnoException) =>
      error.code === 'EADDRINUSE' ? resolve(false) : reject(error),
    );
    server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
  });
}

/** A port that is free at this moment: the wanted one, or one of this worker's. */
export async function freePort(wanted = 0): Promise<number> {
  if (wanted !== 0) {
    if (!(await tryListening(wanted))) throw new Error(`Port ${wanted} is in use.`);
    return wanted;
  }
  for (let tried = 0; tried < portsPerWorker; tried++) {
    const port = firstPortOfWorker + (portsHandedOut++ % portsPerWorker);
    if (!isRemoteControlPort(port) && (await tryListening(port))) return port;
  }
  throw new Error('No free port is left for this worker.');
}

export function isListening(port: number): Promise<boolean> {
  const socket = connect(port, '127.0.0.1');
  return once(socket, 'connect')
    .then(
      () => true,
      () => false,
    )
    .finally(() => socket.destroy());
}

export function remoteControlPort(id: string): number {
  const hash = Buffer.from(id).reduce((sum, byte) => Math.imul(sum ^ byte, 0x01000193) >>> 0, 0x811c9dc5);
  return remoteControlPorts.first + (hash % remoteControlPorts.count);
}

/** Whether the kernel hands the port to no program that binds to port 0 or connects, as on scripts/test's loopback. */
function isKeptFromKernel(port: number): boolean {
  const ranges = readFileSync('/proc/sys/net/ipv4/ip_local_reserved_ports', 'utf8').trim().split(',');
  return ranges.some((range) => {
    const [first, last = first] = range.split('-').map(Number);
    return range !== '' && port >= first && port <= last;
  });
}

/**
 * The ids that tests give the profiles that they mount themselves, rather than take from `freeProfileId`. No other
 * test is handed an id with one of their ports.
 */
const namedProfileIds = [
  'images',
  'disk',
  'first',
  'folder',
  'idle',
  'inside',
  'manual',
  'nowhere',
  'rival',
  'second',
  'share',
];
const namedProfilePorts = new Set(namedProfileIds.map(remoteControlPort));

/** Checks that a profile that a test names itself has one of the ports that no other test is given. */
export function namedProfileId(id: string): string {
  if (!namedProfilePorts.has(remoteControlPort(id)))
    throw new Error(`The port of '${id}' is not among those of the named profile ids in sandbox.ts.`);
  return id;
}

/**
 * The profile ports that each worker hands out lie in a part of the range of its own, and it hands out each of them
 * once before any again, so that two tests that run at once never mount on one port. Where the kernel may hand a port
 * out, only odd ones are given, since Linux gives clients even ones; nothing keeps a program that binds to port 0 from
 * taking one meanwhile.
 */
const profilePortsPerWorker = Math.floor(remoteControlPorts.count / 24);
const firstProfilePortOfWorker =
  remoteControlPorts.first + (Number(process.env.VITEST_POOL_ID ?? 0) % 24) * profilePortsPerWorker;
const profilePortsOfWorker = Array.from(
  { length: profilePortsPerWorker },
  (_, index) => firstProfilePortOfWorker + index,
)
  .filter((port) => !namedProfilePorts.has(port))
  .filter((port) => isKeptFromKernel(port) || port % 2 === 1);
const profilePortsHandedOut = new Set<number>();

/** A profile id whose remote-control port is free, and is no other test's. */
export async function freeProfileId(): Promise<string> {
  for (let tried = 0; tried < profilePortsOfWorker.length; tried++) {
    if (profilePortsHandedOut.size === profilePortsOfWorker.length) profilePortsHandedOut.clear();
    const port = profilePortsOfWorker.find((candidate) => !profilePortsHandedOut.has(candidate))!;
    profilePortsHandedOut.add(port);
    if (!(await tryListening(port))) continue;
    for (;;) {
      const id = `p${randomUUID().slice(0, 8)}`;
      if (remoteControlPort(id) === port) return id;
    }
  }
  throw new Error('No free profile port is left for this worker.');
}
