import { once } from 'node:events';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import { freePort, type Sandbox, until } from './sandbox';

const rclonePort = 53682;

/** Plays Dropbox, Google and Microsoft for the real `rclone authorize`, and the user at the browser. */
export class OAuthProvider {
  /** The queries of the consent pages that were shown. */
  readonly consents: URLSearchParams[] = [];
  /** The client id and secret of each request for a token, joined by ":". */
  readonly clients: string[] = [];

  private readonly server = createServer(async (request, response) => {
    const { pathname, searchParams } = new URL(request.url!, 'http://provider');
    if (pathname === '/consent') {
      this.consents.push(searchParams);
      const back = `http://127.0.0.1:${rclonePort}/?code=granted&state=${searchParams.get('state')}`;
      response.writeHead(302, { location: back }).end();
    } else {
      const serial = this.consents.length;
      // A client sends its login either as a header or in the form.
      const form = new URLSearchParams(await text(request));
      const login = request.headers.authorization?.replace(/^Basic /, '');
      this.clients.push(
        login
          ? Buffer.from(login, 'base64').toString()
          : `${form.get('client_id')}:${form.get('client_secret')}`,
      );
      const token = {
        access_token: `ACCESS-${serial}`,
        refresh_token: `REFRESH-${serial}`,
        expires_in: 3600,
      };
      response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(token));
    }
  }).unref();

  private constructor(private readonly sandbox: Sandbox) {}

  static async start(sandbox: Sandbox): Promise<OAuthProvider> {
    // Linux hands rclone's fixed port to clients too, and it stays taken for a minute after one has closed.
    await until("rclone's port to be free", () => freePort(rclonePort).catch(() => false), 120);
    const provider = new OAuthProvider(sandbox);
    await once(provider.server.listen(await freePort(), '127.0.0.1'), 'listening');
    const origin = `http://127.0.0.1:${(provider.server.address() as AddressInfo).port}`;
    for (const backend of ['DROPBOX', 'DRIVE', 'ONEDRIVE']) {
      sandbox.env[`RCLONE_${backend}_AUTH_URL`] = `${origin}/consent`;
      sandbox.env[`RCLONE_${backend}_TOKEN_URL`] = `${origin}/token`;
    }
    sandbox.script('xdg-open', 'echo "$1" > ~/link.tmp && mv ~/link.tmp ~/link');
    return provider;
  }

  /** Waits until the browser has been opened, and gives the address that it shows. */
  async browserOpened(): Promise<string> {
    const link = this.sandbox.path('link');
    await until('the browser to open', () => existsSync(link));
    return readFileSync(link, 'utf8').trim();
  }

  async approve(): Promise<void> {
    const address = await this.browserOpened();
    rmSync(this.sandbox.path('link'));
    // rclone may leave before it has finished its page of thanks.
    await fetch(address, { headers: { connection: 'close' } }).catch(() => {});
  }
}

async function text(request: IncomingMessage): Promise<string> {
  let body = '';
  for await (const chunk of request.setEncoding('utf8')) body += chunk;
  return body;
}
