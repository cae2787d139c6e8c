import { randomUUID } from 'node:crypto';
import { appendFileSync, existsSync } from 'node:fs';
import { win32 } from 'node:path';
import type { Puppet } from '../support/puppets';
import type { WineMachine } from '../support/wine';

interface Mount {
  rclone: Puppet;
  remote: string;
  drive: string;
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

/** Plays rclone on WinFsp, and `net`, as their documentation and sources say that they behave on Windows. */
export class WindowsPrograms {
  readonly runs: Puppet[] = [];
  /** By the address of their remote control. */
  readonly mounts = new Map<string, Mount>();
  /** rclone answers `core/quit` before it unmounts; this is what it does afterwards. */
  afterQuit = (address: string): unknown => this.end(address);
  hasWinFsp = true;
  /** A mount whose rclone has died holds its drive, but no longer its port. */
  mountsHoldTheirPorts = true;

  constructor(private readonly machine: WineMachine) {}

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
    // It reads the file back, and prints its remotes, which no test needs.
    if (run.args[1] === 'dump') return run.exit(0, { stdout: '{}\r\n' });
    return this.createRemote(run);
  }

  async end(address: string): Promise<void> {
    const { rclone, drive } = this.mounts.get(address)!;
    this.mounts.delete(address);
    rclone.unlink(drive);
    await rclone.exit(0);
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
    return run.link(drive, `\\Device\\Volume{${randomUUID()}}`);
  }

  private async rc(run: Puppet) {
    const address = new URL(run.option('--url')!).host;
    const mount = this.mounts.get(address);
    const login = (puppet: Puppet) => `${puppet.option('--rc-user')}:${puppet.env.RCLONE_RC_PASS}`;
    if (!mount) return run.exit(1, { stderr: 'connection refused' });
    if (login(run) !== login(mount.rclone)) return run.exit(1, { stderr: '401 Unauthorized' });

    const method = methodOf(run);
    const answers: Record<string, object> = {
      'vfs/list': { vfses: [mount.remote] },
      'vfs/refresh': { result: { '': 'OK' } },
    };
    await run.exit(0, { stdout: JSON.stringify(answers[method] ?? {}) });
    if (method === 'core/quit') this.afterQuit(address);
  }
}
