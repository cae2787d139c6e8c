import { execFile } from 'node:child_process';
import { once } from 'node:events';
import * as fs from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { projectRoot } from '../support/sandbox';
import {
  linuxTarget,
  manifestPath,
  signedRelease,
  SigningKey,
  UpdateServer,
  windowsTarget,
} from '../support/updates';
import type { Release } from '../support/updates';
import { WineMachine } from '../support/wine';

let machine: WineMachine;
let key: SigningKey;
let otherKey: SigningKey;
let server: UpdateServer;
let requestsInTheClear = 0;
const plainServer = createServer((_, response) => response.end(`${++requestsInTheClear}`));
const plainUrl = () => `http://127.0.0.1:${(plainServer.address() as AddressInfo).port}/`;

beforeAll(async () => {
  machine = new WineMachine();
  key = new SigningKey(machine.home);
  otherKey = new SigningKey(machine.home);
  await once(plainServer.listen(0, '127.0.0.1'), 'listening');
  server = await UpdateServer.start(machine.home);
});

afterAll(() => {
  server.stop();
  plainServer.close();
  return machine.close();
});

function run(command: string[], environment: NodeJS.ProcessEnv = {}) {
  const env = {
    ...machine.env,
    VELTO_TEST_AUTHORITY: server.certificate,
    VELTO_TEST_RECORD: machine.path('installer-arguments'),
    ...environment,
  };
  return new Promise<{ code: unknown; stdout: string; stderr: string }>((resolve) =>
    execFile(command[0], command.slice(1), { env }, (error, stdout, stderr) =>
      resolve({
        code: error ? (error.code ?? error.signal) : 0,
        stdout: stdout.replaceAll('\r', ''),
        stderr: stderr.replaceAll('\r', ''),
      }),
    ),
  );
}

/** The encoded file of minisign's with one of its lines changed. */
function withLine(encoded: string, index: number, change: (line: string) => string): string {
  const lines = Buffer.from(encoded, 'base64').toString().split('\n');
  lines[index] = change(lines[index]);
  return Buffer.from(lines.join('\n')).toString('base64');
}

function withKeyIdOf(publicKey: string, signature: string): string {
  const keyLine = Buffer.from(Buffer.from(publicKey, 'base64').toString().split('\n')[1], 'base64');
  return withLine(signature, 1, (line) =>
    Buffer.from(line, 'base64').fill(keyLine.subarray(2, 10), 2, 10).toString('base64'),
  );
}

/** A copy of the driver, installed as the application's version 1.2.0 would be. */
class Installed {
  readonly path: string;
  private readonly original: Buffer;

  constructor(
    private readonly launcher: string[],
    driver: string,
  ) {
    this.path = join(fs.mkdtempSync(machine.path('installed ')), 'velto.exe');
    this.original = fs.readFileSync(driver);
    fs.writeFileSync(this.path, this.original, { mode: 0o700 });
  }

  run(args: string[], environment?: NodeJS.ProcessEnv) {
    return run([...this.launcher, this.path, ...args], environment);
  }

  check({ endpoint = server.endpoint, publicKey = key.publicKey, window = 'hidden', environment = {} } = {}) {
    return this.run(['check', endpoint, publicKey, '1.2.0', window], environment);
  }

  holds(content: Buffer): boolean {
    return fs.readFileSync(this.path).equals(content);
  }

  expectUntouched() {
    expect(this.holds(this.original)).toBe(true);
    expect(fs.readdirSync(dirname(this.path))).toEqual(['velto.exe']);
  }
}

interface System {
  target: string;
  launcher: string[];
  driver: string;
  /** A file that this system would install and run. */
  newBuild: string;
  /** Where the updater would put anything else. */
  workFolder?: () => string;
}

/** Declares the tests that hold on both systems, and gives the system's own tests what they need. */
function behavesAsAnUpdater({ target, launcher, driver, newBuild, workFolder }: System) {
  const content = fs.readFileSync(newBuild);
  let good: Release;
  let installed: Installed;

  beforeAll(() => {
    good = signedRelease(key, '1.4.0', target, content);
  });

  beforeEach(() => {
    installed = new Installed(launcher, driver);
    if (workFolder) fs.rmSync(workFolder(), { recursive: true, force: true });
    server.routes.clear();
    server.requests.length = 0;
    server.publish(good);
  });

  async function expectOnlyTheLine(start: string, reason: string | RegExp, check = installed.check()) {
    const { code, stdout, stderr } = await check;
    expect(stderr).toMatch(new RegExp(`^\\[updater\\] ${start}: .+\n$`));
    expect(stderr).toMatch(reason);
    expect({ code, stdout, requestsInTheClear }).toEqual({ code: 0, stdout: '', requestsInTheClear: 0 });
    installed.expectUntouched();
    if (workFolder) expect(fs.existsSync(workFolder())).toBe(false);
  }

  test.each(['1.1.9', '1.2.0'])('says nothing and fetches no build when %s is offered', async (version) => {
    server.publish(signedRelease(key, version, target, content));
    expect(await installed.check()).toEqual({ code: 0, stdout: '', stderr: '' });
    expect(server.requests).toEqual([manifestPath]);
    installed.expectUntouched();
  });

  test.each([
    ['no endpoint', { endpoint: '' }, 'no update endpoint'],
    ['no key', { publicKey: '' }, 'no public key'],
    ['a key that is not Base64', { publicKey: 'a key?' }, 'not Base64'],
    ['a short key', { publicKey: btoa('untrusted comment: key\nRWQA\n') }, 'wrong length'],
  ])('is unavailable with %s', async (_, settings, reason) => {
    await expectOnlyTheLine('unavailable', reason, installed.check(settings));
    expect(server.requests).toEqual([]);
  });

  test.each<[string, () => void, string | RegExp]>([
    ['is missing', () => server.routes.clear(), 'status 404'],
    ['is not JSON', () => server.serve(manifestPath, '<html>\n'), 'the manifest cannot be used'],
    ['is too large', () => server.serve(manifestPath, ' '.repeat(100_000)), 'larger than'],
    ['is redirected to http', () => server.redirect(manifestPath, plainUrl()), 'not an HTTPS one'],
    ['is redirected for ever', () => server.redirect(manifestPath, server.endpoint), 'redirects'],
  ])('reports a manifest that %s', async (_, arrange, reason) => {
    arrange();
    await expectOnlyTheLine('check failed', reason);
  });

  test('reports an endpoint that is in the clear or unreachable', async () => {
    await expectOnlyTheLine('check failed', 'not an HTTPS one', installed.check({ endpoint: plainUrl() }));
    await expectOnlyTheLine('check failed', 'connect', installed.check({ endpoint: 'https://127.0.0.1:1/' }));
  });

  test.each([
    ['that nobody vouches for', 'localhost', false],
    ['of another host', 'elsewhere.example', true],
  ])('sends nothing to a server with a certificate %s', async (_, name, isTrusted) => {
    const impostor = await UpdateServer.start(machine.home, name);
    impostor.publish(good);
    const environment = isTrusted ? { VELTO_TEST_AUTHORITY: impostor.certificate } : {};
    const check = installed
      .check({ endpoint: impostor.endpoint, environment })
      .finally(() => impostor.stop());
    await expectOnlyTheLine('check failed', 'certificate', check);
    expect(impostor.requests).toEqual([]);
  });

  const comment = `velto 1.4.0 ${target}`;
  const oldSignature = () => key.sign(content, `velto 1.0.0 ${target}`);
  const relabel = (line: string) => line.replace('1.0.0', '1.4.0');
  const lastByteChanged = () => Buffer.concat([content.subarray(0, -1), Buffer.of(content.at(-1)! ^ 1)]);

  test.each<[string, () => Partial<Release>, string]>([
    ['a changed byte', () => ({ content: lastByteChanged() }), 'does not match the download'],
    ['another key', () => ({ signature: otherKey.sign(content, comment) }), 'another key'],
    [
      "another key under our key's id",
      () => ({ signature: withKeyIdOf(key.publicKey, otherKey.sign(content, comment)) }),
      'does not match the download',
    ],
    ['an old release under a new number', () => ({ signature: oldSignature() }), 'signed as "velto 1.0.0 '],
    [
      'a rewritten trusted comment',
      () => ({ signature: withLine(oldSignature(), 2, relabel) }),
      'trusted comment',
    ],
    ["another system's build", () => ({ signature: key.sign(content, 'velto 1.4.0 other') }), 'signed as'],
    ['a legacy signature', () => ({ signature: key.sign(content, comment, '-l') }), 'legacy'],
    ['no signature', () => ({ signature: '' }), 'the signature cannot be read'],
    [
      'a signed file that is no program',
      () => signedRelease(key, '1.4.0', target, Buffer.from('?')),
      'executable',
    ],
    ['an address in the clear', () => ({ url: plainUrl() }), 'not an HTTPS one'],
  ])('refuses an update with %s', async (_, change, reason) => {
    server.publish({ ...good, ...change() });
    await expectOnlyTheLine('download/install failed for 1.4.0', reason);
  });

  test('reports a download that breaks off', async () => {
    server.routes.set('/package', (request, response) => {
      response.writeHead(200, { 'content-length': content.length });
      response.write(content.subarray(0, 1000), () => request.socket.end());
    });
    await expectOnlyTheLine('download/install failed for 1.4.0', /partial|broke off/);
  });

  test('follows a redirect, and takes a body of unannounced length up to the limit', async () => {
    server.redirect('/moved?a=1%202', server.url('/chunked?b=2'));
    server.routes.set('/chunked?b=2', (_, response) =>
      response.write(Buffer.alloc(200_000), () => response.end()),
    );
    const get = (limit: number) => installed.run(['get', server.url('/moved?a=1%202'), `${limit}`, '60000']);
    expect(await get(200_000)).toMatchObject({ code: 0, stdout: '200000 bytes\n' });
    expect(await get(199_999)).toMatchObject({ code: 1, stderr: 'the answer is larger than 199999 bytes\n' });
  });

  test.each([
    ['headers', 'HTTP/1.1 200 OK\r\nX-Slow: '],
    ['body', 'HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n'],
  ])('gives up on a server that trickles its %s', async (_, start) => {
    server.routes.set('/slow', ({ socket }) => {
      socket.write(start);
      const drip = setInterval(() => socket.write('.'), 100);
      socket.on('close', () => clearInterval(drip));
    });
    const { code, stderr } = await installed.run(['get', server.url('/slow'), '1000000', '1000']);
    expect({ code, stderr }).toEqual({ code: 1, stderr: expect.stringMatching(/Timeout|timed out/) });
  });

  return { content, installed: () => installed, expectOnlyTheLine };
}

describe('on Linux', () => {
  // The sanitized driver, because the updater reads what a stranger sends. The new build prints its arguments.
  const { content, installed, expectOnlyTheLine } = behavesAsAnUpdater({
    target: linuxTarget,
    launcher: [],
    driver: join(projectRoot, 'build/asan/velto-updater-driver'),
    newBuild: '/bin/echo',
  });

  test('replaces the program, keeps its mode, and only announces that while the window is visible', async () => {
    const { path } = installed();
    fs.chmodSync(path, 0o751);
    expect(await installed().check({ window: 'visible' })).toEqual({
      code: 0,
      stdout: 'announce 1.4.0\n',
      stderr: '',
    });
    expect(installed().holds(content)).toBe(true);
    expect(fs.statSync(path).mode & 0o7777).toBe(0o751);
    expect(fs.readdirSync(dirname(path))).toEqual(['velto.exe']);
  });

  test('starts the new program with the same arguments while the window is hidden, also through a link', async () => {
    const link = machine.path('link');
    fs.symlinkSync(installed().path, link);
    const args = ['check', server.endpoint, key.publicKey, '1.2.0', 'hidden'];
    expect(await run([link, ...args])).toEqual({
      code: 0,
      stdout: `announce 1.4.0\n${args.join(' ')}\n`,
      stderr: '',
    });
    expect(fs.readlinkSync(link)).toBe(installed().path);
  });

  test('leaves the program as it was when the new one cannot be written whole', async () => {
    const args = ['check', server.endpoint, key.publicKey, '1.2.0', 'hidden'];
    const check = run(['sh', '-c', 'trap "" XFSZ; ulimit -f 4; exec "$@"', 'sh', installed().path, ...args]);
    await expectOnlyTheLine('download/install failed for 1.4.0', 'cannot be replaced: File too large', check);
  });
});

describe('on Windows', () => {
  const wine = join(projectRoot, 'scripts/wine');
  const driver = join(projectRoot, 'build/windows/velto-updater-driver.exe');
  const workFolder = () =>
    machine.hostPath(`${machine.userProfile}\\AppData\\Local\\com.harnix.velto.desktop\\update`);

  const { content, installed } = behavesAsAnUpdater({
    target: windowsTarget,
    launcher: [wine],
    driver,
    newBuild: driver,
    workFolder,
  });

  test('starts the verified installer and exits, without an announcement', async () => {
    expect(await installed().check({ window: 'visible' })).toEqual({ code: 0, stdout: 'exit\n', stderr: '' });
    await expect.poll(() => fs.readFileSync(machine.path('installer-arguments'), 'utf8')).toBe('/S /UPDATE');
    expect(fs.readFileSync(join(workFolder(), 'velto-setup.exe')).equals(content)).toBe(true);
  });

  test('keeps running when the installer cannot be started', async () => {
    server.publish(signedRelease(key, '1.4.0', windowsTarget, content.subarray(0, 400)));
    expect(await installed().check()).toMatchObject({
      stdout: '',
      stderr: expect.stringContaining('failed for 1.4.0: the installer cannot be started'),
    });
  });
});
