import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

interface Connection {
  name: string;
  pid: number;
  process: string;
}

/** A D-Bus bus, reached through busctl. */
export class Bus {
  constructor(readonly address: string) {}

  /** The arguments are a signature and its values. The reply is the list of what the method returns. */
  async call<Reply>(
    name: string,
    path: string,
    face: string,
    method: string,
    ...args: string[]
  ): Promise<Reply> {
    return (await this.busctl('call', name, path, face, method, ...args))?.data;
  }

  async property<Value>(name: string, path: string, face: string, property: string): Promise<Value> {
    return (await this.busctl('get-property', name, path, face, property)).data;
  }

  /** The names of the connections that match, the newest first. */
  async connections(matches: (connection: Connection) => boolean): Promise<string[]> {
    const all: Connection[] = await this.busctl('list');
    const names = all.filter((each) => each.name.startsWith(':') && matches(each)).map(({ name }) => name);
    return names.sort((one, other) => other.localeCompare(one, 'en', { numeric: true }));
  }

  private async busctl(...args: string[]) {
    const options = [`--address=${this.address}`, '--json=short', '--timeout=5'];
    const { stdout } = await promisify(execFile)('busctl', [...options, '--', ...args]);
    return stdout ? JSON.parse(stdout) : undefined;
  }
}
