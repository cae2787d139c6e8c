import { type ChildProcess, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { freePort, isListening, projectRoot, type Sandbox, stopProcess, until } from './sandbox';

/** A real storage server on loopback. It ends with its sandbox. */
export class Server {
  process!: ChildProcess;

  constructor(
    private readonly launch: () => ChildProcess,
    readonly port: number,
    /** The fields of a profile that mounts this server. */
    readonly profile: { kind: string; [field: string]: string },
    /** The file in which the server keeps an object of this name. */
    readonly fileOf: (name: string) => string,
  ) {}

  async start(): Promise<this> {
    this.process = this.launch();
    await until(`the ${this.profile.kind} server`, () => isListening(this.port));
    // A server that could not take its port would leave a test talking to whoever holds it.
    if (!listensInFamily(this.process.pid!, this.port))
      throw new Error(`Another program, not the ${this.profile.kind} server, listens on port ${this.port}.`);
    return this;
  }

  async stop(): Promise<void> {
    this.process.kill('SIGKILL');
    await once(this.process, 'exit');
  }

  /** Once this returns, the server answers nothing, and takes connections that it never serves. */
  hang(): Promise<void> {
    return stopProcess(this.process.pid!);
  }

  resume(): void {
    this.process.kill('SIGCONT');
  }
}

/** Whether the process, or one that it started, holds the listening socket of the port on 127.0.0.1. */
function listensInFamily(pid: number, port: number): boolean {
  const hex = port.toString(16).toUpperCase().padStart(4, '0');
  const inodes = new Set(
    readFileSync('/proc/net/tcp', 'utf8')
      .split('\n')
      .map((row) => row.trim().split(/\s+/))
      .filter((fields) => fields[1]?.endsWith(`:${hex}`) && fields[3] === '0A')
      .map((fields) => fields[9]),
  );
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // It has ended meanwhile.
    }
  }
  const family = [pid];
  for (let index = 0; index < family.length; index++) family.push(...(children.get(family[index]) ?? []));
  return family.some((member) => {
    try {
      return readdirSync(`/proc/${member}/fd`).some((fd) => {
        const link = readlinkSync(`/proc/${member}/fd/${fd}`, { encoding: 'utf8' });
        return inodes.has(/^socket:\[(\d+)\]$/.exec(link)?.[1] ?? '');
      });
    } catch {
      return false; // It has ended meanwhile, or a descriptor closed as it was read.
    }
  });
}

/** Plays the Velto adapter. */
/** On the port that is wanted, or on any free one. */
export async function startWebDav(sandbox: Sandbox, wantedPort = 0): Promise<Server> {
  const port = await freePort(wantedPort);
  const root = sandbox.folder(`webdav-${port}`);
  const args = ['serve', 'webdav', root, '--addr', `127.0.0.1:${port}`, '--dir-cache-time', '0s'];
  const profile = { kind: 'velto', veltoAdapterUrl: `http://127.0.0.1:${port}/` };
  const launch = () => sandbox.spawn('rclone', args);
  return new Server(launch, port, profile, (name) => join(root, name)).start();
}

export async function startS3(sandbox: Sandbox): Promise<Server> {
  const port = await freePort();
  const root = sandbox.folder('s3');
  const s3rver = join(projectRoot, 'tests/node_modules/s3rver/bin/s3rver.js');
  const args = [s3rver, '-d', root, '-a', '127.0.0.1', '-p', String(port), '--configure-bucket', 'media'];
  const profile = {
    kind: 's3',
    s3Provider: 'RustFS',
    s3Bucket: 'media',
    s3Endpoint: `http://127.0.0.1:${port}`,
    s3AccessKeyId: 'S3RVER',
    s3SecretAccessKey: 'S3RVER',
  };
  const launch = () => sandbox.spawn(process.execPath, args);
  return new Server(launch, port, profile, (name) => join(root, 'media', `${name}._S3rver_object`)).start();
}

export async function startSftp(sandbox: Sandbox): Promise<Server> {
  const port = await freePort();
  const root = sandbox.folder('sftp');
  const [hostKey, userKey] = ['host-key', 'user-key'].map((name) => {
    execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-f', sandbox.path(name)]);
    return sandbox.path(name);
  });
  const settings = [
    `ListenAddress 127.0.0.1:${port}`,
    `HostKey ${hostKey}`,
    `AuthorizedKeysFile ${userKey}.pub`,
    'StrictModes no',
    'UsePAM yes', // Without it, an account that has no password counts as locked.
    'PidFile none',
    `Subsystem sftp internal-sftp -d ${root}`,
  ];
  // sshd wants this folder when it runs as root, and only its service creates it.
  if (userInfo().uid === 0) mkdirSync('/run/sshd', { recursive: true });

  const config = sandbox.write('sshd.conf', settings.join('\n'));
  const profile = {
    kind: 'sftp',
    sftpHost: '127.0.0.1',
    sftpPort: String(port),
    sftpUser: userInfo().username,
    sftpKeyFile: userKey,
  };
  // sshd writes its title over its environment, by which the sandbox would find it; so it ends with its keeper.
  const keeper = ['-c', 'setpriv --pdeathsig KILL /usr/sbin/sshd -D -f "$0" & wait', config];
  return new Server(
    () => sandbox.spawn('sh', keeper),
    port,
    profile,
    (name) => join(root, name),
  ).start();
}
