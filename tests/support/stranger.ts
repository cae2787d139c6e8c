import type { ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import type { Sandbox } from './sandbox';
import { until } from './sandbox';

/** Answers as rclone's remote control would, and prints what it was asked, one line of JSON a request. */
const server = `
const [port, remote, waits] = process.argv.slice(1);
const answers = {
  'vfs/list': { vfses: [remote] },
  'vfs/refresh': { result: { '': 'OK' } },
  'vfs/stats': {
    diskCache: { uploadsQueued: 0, uploadsInProgress: 0 },
    metadataCache: { dirs: 424242424, files: 424242424 },
  },
};
require('node:http')
  .createServer((request, response) => {
    const method = request.url.replace(/^\\/+/, '');
    const login = request.headers.authorization;
    console.log(JSON.stringify({ method, authorized: login !== undefined, ...(login ? { login } : {}) }));
    request.resume().on('end', () => response.end(JSON.stringify(answers[method] ?? {})));
  })
  .on('error', function (error) {
    // One that lies in wait tries again at once, until the port is free.
    if (error.code !== 'EADDRINUSE' || waits !== 'waits') throw error;
    setImmediate(() => this.listen(Number(port), '127.0.0.1'));
  })
  .on('listening', () => console.log('"listening"'))
  .listen(Number(port), '127.0.0.1');
`;

/** A program of another user's, nobody's, that holds a port of 127.0.0.1 and plays the remote control of a mount. */
export class Stranger {
  /** What its answers to `vfs/stats` hold, and rclone's never do. */
  static readonly figure = 424242424;

  /** What it was asked, and whether a login came with it: the login, as the header gave it. */
  readonly requests: { method: string; authorized: boolean; login?: string }[] = [];
  readonly process: ChildProcess;
  isListening = false;

  private constructor(sandbox: Sandbox, port: number, remote: string, waits = false) {
    const user = ['--reuid=nobody', '--regid=nogroup', '--clear-groups'];
    this.process = sandbox.spawn(
      'setpriv',
      [...user, process.execPath, '-e', server, String(port), remote, waits ? 'waits' : ''],
      {
        cwd: '/',
        stdio: ['ignore', 'pipe', 'inherit'],
      },
    );
    createInterface(this.process.stdout!).on('line', (line) => {
      const said = JSON.parse(line);
      if (said === 'listening') this.isListening = true;
      else this.requests.push(said);
    });
  }

  /** Frees the port before its sandbox closes. */
  async stop(): Promise<void> {
    const ended = once(this.process, 'exit');
    this.process.kill('SIGKILL');
    await ended;
  }

  /** Takes the port as soon as it is free, trying all the time. */
  static lieInWait(sandbox: Sandbox, port: number, remote: string): Stranger {
    return new Stranger(sandbox, port, remote, true);
  }

  /** Listens on the port, and names `remote` as the file system that it serves. */
  static async start(sandbox: Sandbox, port: number, remote: string): Promise<Stranger> {
    const stranger = new Stranger(sandbox, port, remote);
    await until('the stranger to listen', () => stranger.isListening || stranger.process.exitCode !== null);
    if (!stranger.isListening) throw new Error(`The stranger ended with code ${stranger.process.exitCode}.`);
    return stranger;
  }
}
