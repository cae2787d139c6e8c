// The maker's side of updating: a real minisign key, and a real HTTPS server on loopback.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import type { RequestListener } from 'node:http';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';

export const manifestPath = '/app/desktop-updater.json';
export const linuxTarget = `linux-${execFileSync('uname', ['-m'], { encoding: 'utf8' }).trim()}`;
export const windowsTarget = 'windows-x86_64';

export class SigningKey {
  /** As settings.json holds it. */
  readonly publicKey: string;
  private readonly folder: string;

  constructor(parent: string) {
    this.folder = mkdtempSync(join(parent, 'key-'));
    this.minisign('-G', '-W', '-p', 'public', '-s', 'secret');
    this.publicKey = readFileSync(join(this.folder, 'public'), 'base64');
  }

  /** The signature as a manifest holds it. */
  sign(content: Buffer, trustedComment: string, ...options: string[]): string {
    writeFileSync(join(this.folder, 'content'), content);
    this.minisign('-S', '-s', 'secret', '-m', 'content', '-t', trustedComment, ...options);
    return readFileSync(join(this.folder, 'content.minisig'), 'base64');
  }

  private minisign(...args: string[]) {
    execFileSync('minisign', args, { cwd: this.folder, stdio: 'pipe' });
  }
}

export interface Release {
  version: string;
  target: string;
  content: Buffer;
  signature: string;
  url?: string;
}

export function signedRelease(key: SigningKey, version: string, target: string, content: Buffer): Release {
  return { version, target, content, signature: key.sign(content, `velto ${version} ${target}`) };
}

export class UpdateServer {
  readonly routes = new Map<string, RequestListener>();
  readonly requests: string[] = [];

  private constructor(
    private readonly server: Server,
    /** The file of its self-signed certificate, for VELTO_TEST_AUTHORITY. */
    readonly certificate: string,
  ) {
    server.on('request', (request, response) => {
      this.requests.push(request.url!);
      const route = this.routes.get(request.url!);
      if (route) route(request, response);
      else response.writeHead(404).end('Not found');
    });
  }

  static async start(parent: string, certifiedName = 'localhost'): Promise<UpdateServer> {
    const folder = mkdtempSync(join(parent, 'server-'));
    const [key, certificate] = [join(folder, 'key.pem'), join(folder, 'certificate.pem')];
    const request = `req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=${certifiedName} -addext subjectAltName=DNS:${certifiedName}`;
    execFileSync('openssl', [...request.split(' '), '-keyout', key, '-out', certificate], { stdio: 'pipe' });

    const server = createServer({ key: readFileSync(key), cert: readFileSync(certificate) }).listen(
      0,
      '127.0.0.1',
    );
    await once(server, 'listening');
    return new UpdateServer(server, certificate);
  }

  get host(): string {
    return `localhost:${(this.server.address() as AddressInfo).port}`;
  }

  get endpoint(): string {
    return this.url(manifestPath);
  }

  url(path: string): string {
    return `https://${this.host}${path}`;
  }

  serve(path: string, body: string | Buffer) {
    this.routes.set(path, (_, response) => response.end(body));
  }

  redirect(path: string, location: string) {
    this.routes.set(path, (_, response) => response.writeHead(302, { location, 'content-length': 0 }).end());
  }

  /** Offers the release in the manifest, and serves it at /package. */
  publish({ version, target, content, signature, url = this.url('/package') }: Release) {
    this.serve(manifestPath, JSON.stringify({ version, platforms: { [target]: { url, signature } } }));
    this.serve('/package', content);
  }

  stop() {
    this.server.closeAllConnections();
    this.server.close();
  }
}
