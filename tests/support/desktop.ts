import { type ChildProcess, execFile } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { Bus } from './bus';
import { projectRoot, type Sandbox, until } from './sandbox';

export const productPath = join(projectRoot, 'build/linux/velto');
/** The product with the switches that tests/support/test_desktop.cpp describes. */
export const testDesktopPath = join(projectRoot, 'build/linux/velto-test-desktop');
const panelPath = join(projectRoot, 'build/linux/velto-test-panel');

/** What tests/support/panel.cpp plays of a desktop's panel. */
export type PanelPart = 'watcher' | 'host' | 'late' | 'notifications';

/**
 * A user's desktop session: an X server, a window manager, a session bus and a panel, which by default shows tray
 * icons and notifications. It ends with its sandbox.
 */
export class Desktop {
  readonly env: NodeJS.ProcessEnv;
  /** The X server keeps its screen in this file, in the format of xwd. */
  readonly screenFile: string;
  /** What the panel was told, one line of tests/support/panel.cpp each. */
  readonly panelLines: Record<string, any>[] = [];
  private panel?: ChildProcess;

  private constructor(readonly sandbox: Sandbox) {
    const runtime = sandbox.folder('run');
    chmodSync(runtime, 0o700);
    this.env = {
      ...sandbox.env,
      XDG_RUNTIME_DIR: runtime,
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${runtime}/bus`,
    };
    this.screenFile = join(runtime, 'Xvfb_screen0');
  }

  static async start(
    sandbox: Sandbox,
    screen = '1600x1000',
    panel: PanelPart[] = ['watcher', 'host', 'notifications'],
  ): Promise<Desktop> {
    const desktop = new Desktop(sandbox);
    const { env } = desktop;
    // With an abstract socket only, a server that is killed leaves nothing in /tmp.
    const server = ['-displayfd', '1', '-nolisten', 'unix', '-noreset', '-fbdir', env.XDG_RUNTIME_DIR!];
    const display = await desktop.startService('Xvfb', ...server, '-screen', '0', `${screen}x24`);
    env.DISPLAY = `:${display.first}`;
    await desktop.startService(
      'dbus-daemon',
      '--session',
      '--print-address',
      `--address=${desktop.bus.address}`,
    );
    await desktop.startService('openbox', '--startup', 'echo ready');
    await desktop.startService(panelPath, ...panel).then((lines) => {
      desktop.panel = lines.service;
      lines.on('line', (text) => desktop.panelLines.push(JSON.parse(text)));
    });
    return desktop;
  }

  /** Has a panel that was started with 'late' answer the registrations that it holds, and those that follow. */
  answerLateRegistrations(): void {
    this.panel!.kill('SIGUSR1');
  }

  /** The notifications that the panel was asked to show. */
  notifications(): { application: string; summary: string; body: string }[] {
    return this.panelLines.flatMap((line) => (line.notification ? [line.notification] : []));
  }

  get bus(): Bus {
    return new Bus(this.env.DBUS_SESSION_BUS_ADDRESS!);
  }

  /** Starts the application, and waits for nothing. */
  launch(program = productPath, env: NodeJS.ProcessEnv = {}): App {
    const stdio = ['ignore', 'ignore', 'pipe'] as const;
    return new App(
      this,
      this.sandbox.spawn(program, [], { env: { ...this.env, ...env }, stdio: [...stdio] }),
    );
  }

  /** Starts a program in this session, which ends with the sandbox, and waits for nothing. */
  start(program: string, ...args: string[]): void {
    this.sandbox.spawn(program, args, { env: this.env });
  }

  /** Runs a program in this session and gives what it printed. */
  async run(program: string, ...args: string[]): Promise<string> {
    return (await promisify(execFile)(program, args, { env: this.env })).stdout.trim();
  }

  /** Waits for the first line that the service prints, and gives it with the lines that follow. */
  private async startService(program: string, ...args: string[]) {
    const service = this.sandbox.spawn(program, args, { env: this.env, stdio: ['ignore', 'pipe', 'ignore'] });
    const ended = once(service, 'exit').then(([code]) =>
      Promise.reject(new Error(`${program} ended with ${code}.`)),
    );
    const lines = createInterface(service.stdout!);
    const [first] = await Promise.race([once(lines, 'line'), ended]);
    return Object.assign(lines, { first: first as string, service });
  }
}

/** The running application, as its user meets it. */
export class App {
  readonly tray: Tray;
  /** Or the signal that ended it, which a failed test then names. */
  readonly exitCode: Promise<number | NodeJS.Signals | null>;
  standardError = '';

  constructor(
    readonly desktop: Desktop,
    readonly process: ChildProcess,
  ) {
    this.tray = new Tray(desktop.bus, process.pid!);
    this.exitCode = once(process, 'exit').then(([code, signal]) => code ?? signal);
    process.stderr!.on('data', (text) => (this.standardError += text));
  }

  /** The id of its window, while that is on the screen. */
  window(): Promise<string | undefined> {
    // The class leaves out the tray icon, which an old-style tray shows as a window of this process too.
    const search = [
      'search',
      '--all',
      '--onlyvisible',
      '--pid',
      String(this.process.pid),
      '--classname',
      '^velto',
    ];
    // The search breaks off when any window goes away under it, which says nothing about ours.
    return this.desktop
      .run('xdotool', ...search)
      .catch((error) => (String(error).includes('BadWindow') ? this.window() : undefined));
  }

  async isVisible(): Promise<boolean> {
    return (await this.window()) !== undefined;
  }

  async hasFocus(): Promise<boolean> {
    return (await this.desktop.run('xdotool', 'getactivewindow').catch(() => '')) === (await this.window());
  }

  /**
   * Closes the window through the window manager, as its close button or Alt+F4 does, and waits until it has left the
   * screen. The request goes to the window manager as a message: a key that it should have taken can go to whichever
   * client holds the keyboard for a moment right after a start.
   */
  async closeWindow(): Promise<void> {
    await until('the window to have the focus', () => this.hasFocus());
    const window = await this.window();
    await this.desktop.run('wmctrl', '-i', '-c', window!);
    await until('the window to go', async () => !(await this.isVisible()));
  }

  async quit(): Promise<number | NodeJS.Signals | null> {
    await this.tray.choose('Quit Velto');
    return this.exitCode;
  }
}

type MenuNode = [
  id: number,
  properties: Record<string, { data: string | boolean }>,
  children: { data: MenuNode }[],
];

/** The tray icon, read and clicked over D-Bus as a desktop's panel does. */
export class Tray {
  private static readonly path = '/org/ayatana/NotificationItem/main';

  constructor(
    private readonly bus: Bus,
    private readonly pid: number,
  ) {}

  async property(name: string): Promise<string> {
    return this.bus.property(await this.owner(), Tray.path, 'org.kde.StatusNotifierItem', name);
  }

  /** The ids change whenever the menu is replaced. */
  async items(): Promise<{ id: number; text: string; enabled: boolean }[]> {
    const [, [, , children]] = await this.callMenu<[number, MenuNode]>('GetLayout', 'iias', '0', '1', '0');
    return children.map(({ data: [id, { type, label, enabled }] }) => ({
      id,
      // A panel shows "__" as an underscore, and takes a single one for the mark of an access key.
      text: type?.data === 'separator' ? '-' : String(label?.data).replace(/_(_?)/g, '$1'),
      enabled: enabled?.data !== false,
    }));
  }

  /** What the menu reads, with "-" for a separator. Empty while there is no menu. */
  async texts(): Promise<string[]> {
    return (await this.items().catch(() => [])).map(({ text }) => text);
  }

  /** Waits for the item to be there, and clicks it. */
  async choose(text: string): Promise<void> {
    await until(`the tray item '${text}'`, async () => {
      const item = (await this.items().catch(() => [])).find((each) => each.text === text);
      if (!item) return false;
      // An item of a menu that has just been replaced is unknown. After "quit" there may be no answer at all.
      return this.callMenu('Event', 'isvu', String(item.id), 'clicked', 'i', '0', '0').then(
        () => true,
        (error) => !String(error).includes('does not refer to a menu item'),
      );
    });
  }

  private async callMenu<Reply>(method: string, ...args: string[]): Promise<Reply> {
    return this.bus.call(await this.owner(), `${Tray.path}/Menu`, 'com.canonical.dbusmenu', method, ...args);
  }

  private async owner(): Promise<string> {
    const [name] = await this.bus.connections(({ pid }) => pid === this.pid);
    if (!name) throw new Error('The application is not on the bus.');
    return name;
  }
}
