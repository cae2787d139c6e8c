import { spawnSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import type { Sandbox } from './sandbox';

let made = 0;

function run(program: string, args: string[]): string {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout.trim();
}

/**
 * An ordinary user of the machine, made for one test, whose home is the sandbox's, and who may not open /dev/fuse:
 * as on a machine where the device is root's alone, whatever its mode on this one. Only root can make one.
 */
export async function makeUserWithoutFuse(sandbox: Sandbox) {
  if (process.getuid?.() !== 0) throw new Error('Only root can make a user for a test.');
  const name = `velto-nofuse-${process.pid}-${++made}`;
  // Another test may be changing the user database at this moment, which useradd then refuses for a while.
  const args = [
    '--no-create-home',
    '--home-dir',
    sandbox.home,
    '--user-group',
    '--shell',
    '/usr/sbin/nologin',
    name,
  ];
  const deadline = Date.now() + 30_000;
  for (let added = spawnSync('useradd', args, { encoding: 'utf8' }); added.status !== 0;) {
    if (Date.now() > deadline) throw new Error(`useradd failed: ${added.stderr}`);
    await sleep(100);
    added = spawnSync('useradd', args, { encoding: 'utf8' });
  }
  const uid = Number(run('id', ['-u', name]));
  const gid = Number(run('id', ['-g', name]));

  const { rdev } = statSync('/dev/fuse');
  const device = `${(rdev >> 8) & 0xfff} ${rdev & 0xff}`;
  // In a mount namespace of its own, /dev/fuse is a node of the same device that only root may open.
  const withoutFuse = `
    mount -t tmpfs -o mode=0755 velto-fuse "$0"
    mknod -m 600 "$0/fuse" c ${device}
    mount --bind "$0/fuse" /dev/fuse
    exec setpriv --reuid=${uid} --regid=${gid} --clear-groups "$@"`;

  return {
    uid,
    /** The command line that runs the program as this user, to whom it gives the sandbox's files as they are now. */
    command: (...commandLine: string[]) => {
      run('chown', ['-R', `${uid}:${gid}`, sandbox.home]);
      return ['unshare', '--mount', 'sh', '-ec', withoutFuse, sandbox.folder('fuse-device'), ...commandLine];
    },
    // Its processes may outlive a test that failed, until the sandbox ends them.
    remove: () => run('userdel', ['--force', name]),
  };
}
