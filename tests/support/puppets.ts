import { once } from 'node:events';
import { type AddressInfo, createServer, type Socket } from 'node:net';
import { createInterface } from 'node:readline';
import { freePort } from './sandbox';

/** One run of velto-puppet.exe, which does nothing until it is told to. */
export class Puppet {
  readonly program: string;
  readonly args: string[];
  readonly env: Record<string, string>;
  readonly ended: Promise<void>;
  private running = true;

  constructor(
    private readonly socket: Socket,
    { words, variables }: { words: string[]; variables: string[] },
  ) {
    [this.program, ...this.args] = words;
    this.env = Object.fromEntries(variables.map((variable) => variable.split(/=(.*)/s, 2)));
    this.ended = new Promise((resolve) =>
      socket.on('close', () => {
        this.running = false;
        resolve();
      }),
    );
  }

  /** False once the program has ended, and obeys no more orders. */
  get isRunning(): boolean {
    return this.running;
  }

  /** The argument that follows a flag. */
  option(flag: string): string | undefined {
    return this.args.includes(flag) ? this.args[this.args.indexOf(flag) + 1] : undefined;
  }

  /** Holds a port of 127.0.0.1 until it ends, without ever answering there. */
  listen(port: number): void {
    this.order('listen', String(port));
  }

  /** Writes to standard error, and goes on. */
  say(text: string): void {
    this.order('error', text);
  }

  link(drive: string, device: string): void {
    this.order('link', drive + device);
  }

  unlink(drive: string): void {
    this.order('unlink', drive);
  }

  exit(code: number, { stdout = '', stderr = '' } = {}): Promise<void> {
    this.order('out', stdout);
    this.order('error', stderr);
    this.order('exit', String(code));
    return this.ended;
  }

  private order(verb: string, text: string): void {
    this.socket.write(`${JSON.stringify([verb, text])}\n`);
  }
}

/** Hands `play` each puppet that is started with the environment that this gives. */
export async function directPuppets(play: (puppet: Puppet) => void) {
  const server = createServer({ noDelay: true }, (socket) => {
    const lines = createInterface(socket);
    // A program that ends may reset its connection.
    for (const stream of [socket, lines]) stream.on('error', () => {});
    lines.once('line', (line) => play(new Puppet(socket, JSON.parse(line))));
  });
  await once(server.listen(await freePort(), '127.0.0.1'), 'listening');
  const env = { VELTO_PUPPET_PORT: String((server.address() as AddressInfo).port) };
  return { env, close: () => void server.close() };
}
