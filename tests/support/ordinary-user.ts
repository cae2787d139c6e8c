import { type ChildProcess, spawn, spawnSync, type SpawnSyncReturns } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, chownSync, copyFileSync, readFileSync, statSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { type Driver, type DriverOptions, driverPath } from './driver';
import { User } from './fixtures';

/** The account that the tests make for themselves to run Velto as an ordinary user would. */
const accountName = 'velto-tester';

export interface Account {
  name: string;
  uid: number;
  gid: number;
}

function lookUp(name: string): Account | undefined {
  const entry = spawnSync('getent', ['passwd', name], { encoding: 'utf8' });
  if (entry.status !== 0) return undefined;
  const [, , uid, gid] = entry.stdout.trim().split(':');
  return { name, uid: Number(uid), gid: Number(gid) };
}

/**
 * A system account with a group of its own and no login, made the first time that it is wanted and kept, so that no
 * real user of the machine is touched. Only root can make it, and give it the device that a mount needs.
 */
export function testAccount(): Account {
  if (process.getuid?.() !== 0) throw new Error('Running Velto as another user takes root.');
  let account = lookUp(accountName);
  if (account === undefined) {
    const options = ['--system', '--user-group', '--no-create-home', '--home-dir', '/nonexistent'];
    const made = spawnSync('useradd', [...options, '--shell', '/usr/sbin/nologin', accountName], {
      encoding: 'utf8',
    });
    // Another worker may have made it meanwhile.
    account = lookUp(accountName);
    if (account === undefined)
      throw new Error(`The account ${accountName} could not be made: ${made.stderr}`);
  }
  if (account.uid === 0 || account.gid === 0)
    throw new Error(`${accountName} is root, which it must not be.`);
  return account;
}

/** The device of FUSE, its owner and its mode, as `stat` gives them. */
export function fuseDevice(): string {
  const { uid, gid, mode } = statSync('/dev/fuse');
  return `${uid}:${gid} ${(mode & 0o7777).toString(8)}`;
}

/**
 * Lets the account's group open /dev/fuse, which on some machines is root's alone, until `revoke`. No other user is
 * given anything. A keeper holds a lock for the time, so that two suites that run at once take turns rather than
 * restore each other's change, and it puts the device back as it was once its input ends: when `revoke` closes it, or
 * when the suite dies.
 */
export class FuseAccess {
  private constructor(
    private readonly keeper: ChildProcess,
    /** The device as the keeper found it, once the lock was its: as `fuseDevice` gives it. */
    readonly before: string,
  ) {}

  static async grant(account: Account): Promise<FuseAccess> {
    const script = `
      exec 9>>/run/lock/velto-tester-fuse.lock
      flock -w 90 9 || { echo 'another run of the tests still lends it'; exit 1; }
      set -- $(stat -c '%u %g %a' /dev/fuse)
      trap 'chown "$1:$2" /dev/fuse; chmod "$3" /dev/fuse' EXIT
      trap 'exit 1' HUP INT TERM
      chgrp "$0" /dev/fuse
      chmod g+rw /dev/fuse
      echo "granted $1:$2 $3"
      cat >/dev/null`;
    const keeper = spawn('sh', ['-ec', script, String(account.gid)], { stdio: ['pipe', 'pipe', 'inherit'] });
    const [said] = await Promise.race([
      once(createInterface(keeper.stdout!), 'line'),
      once(keeper, 'exit').then(([code]) => [`ended with code ${code}`]),
    ]);
    if (!said.startsWith('granted '))
      throw new Error(`/dev/fuse could not be given to ${account.name}: ${said}`);
    return new FuseAccess(keeper, said.slice('granted '.length));
  }

  async revoke(): Promise<void> {
    const ended = once(this.keeper, 'exit');
    this.keeper.stdin!.end();
    const [code] = await ended;
    if (code !== 0)
      throw new Error(`/dev/fuse may not have been put back: its keeper ended with code ${code}.`);
  }
}

/** A user of the application who is not root, in a home of its own. */
export class OrdinaryUser extends User {
  private readonly ids: string[];

  constructor(readonly account: Account) {
    super();
    this.ids = [`--reuid=${account.uid}`, `--regid=${account.gid}`, '--init-groups'];
    chownSync(this.home, account.uid, account.gid);
    // The suite's own programs, the storage servers among them, are root's, and would make root's folders in the
    // user's home: rclone makes its config folder as it starts. So they are given a home of their own in it.
    this.env.HOME = this.folder('.suite');
  }

  /** What a session of this user's holds. A desktop names the XDG folders itself; they lead where the home would. */
  get userEnv(): NodeJS.ProcessEnv {
    const { home } = this;
    return { ...this.env, HOME: home, XDG_CONFIG_HOME: `${home}/.config`, XDG_CACHE_HOME: `${home}/.cache` };
  }

  /** The application, as this user. */
  override start(options: DriverOptions = {}): Driver {
    // A checkout may lie in a folder that only root may enter, as a fresh one in a temporary folder does; so the user
    // runs a copy of its own, which needs nothing else of the build.
    const driver = this.path('.suite', 'velto-driver');
    copyFileSync(driverPath('linux'), driver);
    chmodSync(driver, 0o755);
    return super.start({
      ...options,
      command: ['setpriv', ...this.ids, driver],
      env: { ...this.userEnv, ...options.env },
    });
  }

  /** Runs a program as this user, and gives what came of it. */
  run(program: string, args: string[]): SpawnSyncReturns<string> {
    // A mount that hangs would hang the whole suite.
    return spawnSync('setpriv', [...this.ids, program, ...args], {
      cwd: this.home,
      env: this.userEnv,
      encoding: 'utf8',
      timeout: 60_000,
    });
  }

  /** What this user reads in a file, or the reason that it could not. */
  read(file: string): string {
    const read = this.run('cat', ['--', file]);
    if (read.status !== 0)
      throw new Error(`${this.account.name} could not read ${file}: ${read.stderr.trim()}`);
    return read.stdout;
  }

  /** The names in a folder, as this user sees them. */
  list(folder: string): string[] {
    const listed = this.run('ls', ['-A', '--', folder]);
    if (listed.status !== 0)
      throw new Error(`${this.account.name} could not list ${folder}: ${listed.stderr.trim()}`);
    return listed.stdout.split('\n').filter(Boolean).sort();
  }

  /** Writes a file as this user would, through whatever is mounted on the way. */
  writeAsUser(file: string, content: string): void {
    const written = this.run('sh', ['-c', 'printf %s "$1" >"$0"', file, content]);
    if (written.status !== 0)
      throw new Error(`${this.account.name} could not write ${file}: ${written.stderr.trim()}`);
  }
}

/** The user that the kernel gives as the owner of a process. */
export function ownerOf(pid: number): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8')
    .split('\n')
    .find((entry) => entry.startsWith('Uid:'))!;
  return Number(line.split(/\s+/)[1]);
}
