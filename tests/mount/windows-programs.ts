import { randomUUID } from 'node:crypto';
import { once } from 'node:events';
import { appendFileSync, existsSync } from 'node:fs';
import { join, win32 } from 'node:path';
import type { Puppet } from '../support/puppets';
import { freePort, projectRoot } from '../support/sandbox';
import type { WineMachine } from '../support/wine';

interface Mount {
  rclone: Puppet;
  remote: string;
  drive: string;
}

/** An rclone that serves over HTTP, by the address of its remote control, with the uploads that it has yet to send. */
interface Sender {
  rclone: Puppet;
  left: number;
}

const netUse = [
  'New connections will be remembered.',
  '',
  'Status       Local     Remote                    Network',
  '',
  '-------------------------------------------------------------------------------',
  'OK           N:        \\\\nas\\share               Microsoft Windows Network',
  'The command completed successfully.',
  '',
].join('\r\n');

/** `rclone rc --url URL --rc-user USER METHOD [KEY=VALUE...]` */
const methodOf = ({ args }: { args: string[] }) => args[5];

/** Gives a drive a device, or takes it away, as a program of its own; see `play`. */
export const linkProgram = 'C:\\Tools\\link.exe';

/**
 * Plays rclone on WinFsp, and `net`, as their documentation and sources say that they behave on Windows. The machine
 * needs velto-puppet.exe as `linkProgram`, and `puppets` the environment that directs puppets to `play`.
 */
export class WindowsPrograms {
  readonly runs: Puppet[] = [];
  /** By the address of their remote control. */
  readonly mounts = new Map<string, Mount>();
  /** rclone answers `core/quit` before it unmounts; this is what it does afterwards. */
  afterQuit = (address: string): unknown => this.end(address);
  hasWinFsp = true;
  /** False plays a mount whose remote control no longer holds its port. */
  mountsHoldTheirPorts = true;
  /** What a mount's first reading of its storage's root gives. */
  rootReads = 'OK';
  /** Whether an rclone that serves sends the uploads in its cache, or finds the storage down. */
  storageTakesUploads = true;
  readonly senders = new Map<string, Sender>();
  /** The methods of the remote control that fail, with what `rclone rc` then says. */
  readonly rcFailures = new Map<string, string>();
  /** The drives of rclones that have ended by themselves or been killed, while they are taken away. */
  private readonly leaving: Promise<void>[] = [];

  constructor(
    private readonly machine: WineMachine,
    private readonly puppets: NodeJS.ProcessEnv,
  ) {}

  /** The arguments of every `net` that did more than list. */
  get netChanges(): string[][] {
    return this.runs
      .filter(({ program, args }) => program.endsWith('net.exe') && args.length > 1)
      .map(({ args }) => args);
  }

  get rcMethods(): string[] {
    return this.runs.filter(({ args }) => args[0] === 'rc').map(methodOf);
  }

  play(run: Puppet): unknown {
    // `link.exe DRIVE DEVICE` gives a drive a device, as a network redirector or WinFsp does, and `link.exe DRIVE`
    // takes it away.
    if (run.program.endsWith('link.exe')) {
      if (run.args.length > 1) run.link(run.args[0], run.args[1]);
      else run.unlink(run.args[0]);
      return run.exit(0);
    }
    this.runs.push(run);
    if (run.program.endsWith('net.exe')) return this.net(run);
    if (run.args[0] === 'mount') return this.mount(run);
    if (run.args[0] === 'rc') return this.rc(run);
    if (run.args[0] === 'serve') return this.serve(run);
    // It reads the file back, and prints its remotes, which no test needs.
    if (run.args[1] === 'dump') return run.exit(0, { stdout: '{}\r\n' });
    return this.createRemote(run);
  }

  async end(address: string): Promise<void> {
    const { rclone, drive } = this.mounts.get(address)!;
    this.mounts.delete(address);
    if (!rclone.isRunning) return this.takeAway(drive);
    rclone.unlink(drive);
    await rclone.exit(0);
  }

  /** Ends every mount, so that the next test finds no drive of this one's, whatever became of its rclone. */
  async clear(): Promise<void> {
    for (const address of [...this.mounts.keys()]) await this.end(address);
    for (const { rclone } of this.senders.values()) if (rclone.isRunning) await rclone.exit(0);
    this.senders.clear();
    await Promise.all(this.leaving);
  }

  /** What WinFsp does for an rclone that can no longer do it itself. */
  private async takeAway(drive: string): Promise<void> {
    const wine = join(projectRoot, 'scripts/wine');
    await once(this.machine.spawn(wine, [linkProgram, drive], { env: this.puppets }), 'exit');
  }

  private net(run: Puppet) {
    if (run.args.length === 1) return run.exit(0, { stdout: netUse });
    if (run.args[1] === 'N:') return run.exit(0, { stdout: 'N: was deleted successfully.\r\n\r\n' });
    return run.exit(2, { stderr: 'The network connection could not be found.\r\n' });
  }

  private createRemote(run: Puppet) {
    const [, , name, type] = run.args;
    appendFileSync(this.machine.hostPath(run.option('--config')!), `[${name}]\r\ntype = ${type}\r\n`);
    return run.exit(0);
  }

  private mount(run: Puppet) {
    const [, remote, target] = run.args;
    const fail = (reason: string) =>
      run.exit(1, { stderr: `2025/01/02 03:04:05 Fatal error: failed to mount FUSE fs: ${reason}\n` });
    const exists = (path: string) => existsSync(this.machine.hostPath(path));

    if (!this.hasWinFsp) return fail('mount failed: cgofuse: cannot find winfsp');
    if (!/^[a-z]:\\?$/i.test(target)) {
      if (exists(target)) return fail(`mountpoint path already exists: ${target}`);
      if (!exists(win32.dirname(target))) return fail('parent of mountpoint directory does not exist');
      return fail('the folder would do, but Wine has no junctions');
    }
    const drive = target.slice(0, 2);
    const address = run.option('--rc-addr')!;
    if (this.mountsHoldTheirPorts) run.listen(Number(new URL(`http://${address}`).port));
    this.mounts.set(address, { rclone: run, remote, drive });
    run.link(drive, `\\Device\\Volume{${randomUUID()}}`);
    // WinFsp ends the volume along with its process, also one that is killed, as Velto does with a mount it gives up.
    void run.ended.then(() => {
      if (this.mounts.get(address)?.rclone !== run) return;
      this.mounts.delete(address);
      this.leaving.push(this.takeAway(drive));
    });
  }

  /** rclone serves its remote control on the port that the system hands out, and says which. */
  private async serve(run: Puppet) {
    const port = await freePort();
    run.listen(port);
    this.senders.set(`127.0.0.1:${port}`, { rclone: run, left: 1 });
    run.say(`2025/01/02 03:04:05 NOTICE: Serving remote control on http://127.0.0.1:${port}/\n`);
  }

  private async rc(run: Puppet) {
    const address = new URL(run.option('--url')!).host;
    const sender = this.senders.get(address);
    if (sender) return this.rcOfSender(run, sender);
    const mount = this.mounts.get(address);
    const login = (puppet: Puppet) => `${puppet.option('--rc-user')}:${puppet.env.RCLONE_RC_PASS}`;
    if (!mount) return run.exit(1, { stderr: 'connection refused' });
    if (login(run) !== login(mount.rclone)) return run.exit(1, { stderr: '401 Unauthorized' });

    const method = methodOf(run);
    const failure = this.rcFailures.get(method);
    if (failure !== undefined) return run.exit(1, { stderr: failure });
    // rclone names its folder of records as the system's own long form of the path.
    const records = `\\\\?\\${this.machine.userProfile}\\AppData\\Local\\rclone\\vfsMeta\\${mount.remote.replace(/:$/, '')}`;
    const answers: Record<string, object> = {
      'vfs/list': { vfses: [mount.remote] },
      'vfs/stats': { diskCache: { uploadsQueued: 0, uploadsInProgress: 0, pathMeta: records } },
      'vfs/refresh': { result: { '': this.rootReads } },
    };
    await run.exit(0, { stdout: JSON.stringify(answers[method] ?? {}) });
    if (method === 'core/quit') this.afterQuit(address);
  }

  private async rcOfSender(run: Puppet, sender: Sender) {
    const login = (puppet: Puppet) => `${puppet.option('--rc-user')}:${puppet.env.RCLONE_RC_PASS}`;
    if (!sender.rclone.isRunning) return run.exit(1, { stderr: 'connection refused' });
    if (login(run) !== login(sender.rclone)) return run.exit(1, { stderr: '401 Unauthorized' });
    const method = methodOf(run);
    if (method === 'core/quit') {
      await run.exit(0, { stdout: '{}' });
      return sender.rclone.exit(0);
    }
    if (method !== 'vfs/stats') return run.exit(1, { stderr: `unknown method ${method}` });
    const diskCache = { uploadsQueued: sender.left, uploadsInProgress: 0 };
    if (this.storageTakesUploads) sender.left = 0;
    return run.exit(0, { stdout: JSON.stringify({ diskCache }) });
  }
}
