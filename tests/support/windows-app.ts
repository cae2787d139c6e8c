import type { ChildProcess } from 'node:child_process';
import { EventEmitter, once } from 'node:events';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { Page } from 'playwright-core';
import type { Desktop } from './desktop';
import { projectRoot, until } from './sandbox';

export const privateOrigin = 'https://velto.localhost';

interface MenuItem {
  text: string;
  enabled: boolean;
  middle: [x: number, y: number];
}

/** A Windows program on a desktop under Wine. */
export class WindowsProgram {
  /** Or the signal that ended it, which a failed test then names. */
  readonly exitCode: Promise<number | NodeJS.Signals | null>;
  standardError = '';
  protected readonly process: ChildProcess;

  constructor(
    readonly desktop: Desktop,
    command: string[],
    env: NodeJS.ProcessEnv = {},
  ) {
    const options = { env: { ...desktop.env, ...env }, stdio: 'pipe' } as const;
    this.process = desktop.sandbox.spawn(join(projectRoot, 'scripts/wine'), command, options);
    this.exitCode = once(this.process, 'exit').then(([code, signal]) => code ?? signal);
    this.process.stderr!.on('data', (text) => (this.standardError += text));
  }

  get isRunning(): boolean {
    return this.process.exitCode === null && this.process.signalCode === null;
  }
}

/** velto.exe with the loader of tests/shell/test_loader.cpp, through which the test plays the web view. */
export class WindowsApp extends WindowsProgram {
  private readonly log: { event: string; value: any }[] = [];
  private readonly lines = new EventEmitter();
  private requests = 0;

  constructor(desktop: Desktop, program: string, env: NodeJS.ProcessEnv = {}) {
    super(desktop, [program], env);
    this.process.stdin!.on('error', () => {}); // It may have ended; `ask` says so.
    createInterface(this.process.stdout!).on('line', (text) => {
      const line = JSON.parse(text);
      if (line.event) this.log.push(line);
      this.lines.emit(line.event ?? `answer ${line.id}`, line.value);
    });
  }

  /** The values of all events of this name so far. */
  events(name: string): any[] {
    return this.log.filter(({ event }) => event === name).map(({ value }) => value);
  }

  async ask(action: string, details: object = {}): Promise<any> {
    const id = ++this.requests;
    this.process.stdin!.write(`${JSON.stringify({ id, do: action, ...details })}\n`);
    const ended = this.exitCode.then((code) => Promise.reject(new Error(`Velto ended with ${code}.`)));
    const [value] = await Promise.race([once(this.lines, `answer ${id}`), ended]);
    return value;
  }

  /** Sends a call as a document at that address would, and gives the answer. */
  async call(command: string, address = `${privateOrigin}/index.html`): Promise<object> {
    const id = `call-${++this.requests}`;
    await this.ask('post', { address, text: `${id} ${JSON.stringify({ command, arguments: {} })}` });
    const answer = () =>
      this.events('message')
        .map((text) => JSON.parse(text))
        .find((message) => message.id === id);
    await until(`the answer to ${command}`, answer);
    return answer();
  }

  /** Lets a browser's page be the view: it gets its files, its start script and its answers from velto.exe. */
  async showIn(page: Page): Promise<void> {
    await page.route(this.events('filter')[0][0] + '*', async (route) => {
      const { status, headers, body } = await this.ask('request', { address: route.request().url() });
      await route.fulfill({ status, body, headers: Object.fromEntries([headers.split(': ')]) });
    });
    await page.exposeFunction('postToHost', (text: string) =>
      this.ask('post', { address: page.url(), text }),
    );
    await page.addInitScript(`
      window.chrome = { webview: Object.assign(new EventTarget(), { postMessage: (text) => postToHost(text) }) };
      ${this.events('script')[0]}`);
    this.lines.on('message', (data) => {
      const delivery = `chrome.webview.dispatchEvent(new MessageEvent('message', ${JSON.stringify({ data })}))`;
      page.evaluate(delivery).catch(() => {}); // The page may have been closed.
    });
    await page.goto(this.events('navigate')[0]);
  }

  /** Clicks the icon, which is the only one in Wine's stand-in for a taskbar. */
  async openMenu(button: 'left' | 'right'): Promise<MenuItem[]> {
    let items: MenuItem[] = [];
    const tray = await waitForWindow(this.desktop, 'Wine System Tray');
    await this.desktop.run('xdotool', 'windowactivate', '--sync', tray);
    await this.desktop.run(
      'xdotool',
      'mousemove',
      '--window',
      tray,
      '8',
      '8',
      'click',
      button === 'left' ? '1' : '3',
    );
    await until('the menu', async () => (items = await this.ask('read menu')).length > 0);
    return items;
  }

  async click({ middle }: MenuItem): Promise<void> {
    await this.desktop.run('xdotool', 'mousemove', ...middle.map(String), 'click', '1');
  }

  async choose(text: string, button: 'left' | 'right' = 'right'): Promise<void> {
    await this.click((await this.openMenu(button)).find((item) => item.text === text)!);
  }
}

/** The id of the window with this title, while it is on the screen. */
export function findWindow(desktop: Desktop, title: string): Promise<string | undefined> {
  return desktop.run('xdotool', 'search', '--onlyvisible', '--name', `^${title}$`).catch(() => undefined);
}

export async function waitForWindow(desktop: Desktop, title: string): Promise<string> {
  let id: string | undefined;
  await until(`the window '${title}'`, async () => (id = await findWindow(desktop, title)));
  return id!;
}
