import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { userInfo } from 'node:os';
import { dirname, join } from 'node:path';
import { Desktop } from './desktop';
import { Driver, type DriverOptions } from './driver';
import { projectRoot, Sandbox } from './sandbox';

const wine = join(projectRoot, 'scripts/wine');

/** A Windows machine of its own, with drive letters and a system folder that a test may change. */
export class WineMachine extends Sandbox {
  readonly userProfile = `C:\\users\\${userInfo().username}`;
  readonly appFolder = `${this.userProfile}\\AppData\\Roaming\\com.harnix.velto.desktop`;
  readonly programFolder = 'C:\\Program Files\\Velto';

  constructor() {
    super();
    this.env.WINEPREFIX = this.folder('wine');
    this.boot(this.env);
    this.install('velto-driver.exe', `${this.programFolder}\\velto-driver.exe`);
  }

  /** Starts the machine again, with a screen. Wine looks for its monitors only once. */
  async startDesktop(): Promise<Desktop> {
    // Wine shows its own stand-in for a taskbar, and needs no panel.
    const desktop = await Desktop.start(this, undefined, []);
    for (const option of ['--kill', '--wait'])
      execFileSync('wineserver', [option], { env: this.env, stdio: 'ignore' });
    this.boot(desktop.env);
    return desktop;
  }

  /** Where a path on C: really is. */
  hostPath(path: string): string {
    return this.path('wine/drive_c', ...path.split('\\').slice(1));
  }

  /** Copies a file of the Windows build. */
  install(built: string, path: string): void {
    mkdirSync(dirname(this.hostPath(path)), { recursive: true });
    copyFileSync(join(projectRoot, 'build/windows', built), this.hostPath(path));
  }

  start(options: DriverOptions = {}): Driver {
    return new Driver(this, { command: [wine, `${this.programFolder}\\velto-driver.exe`], ...options });
  }

  override async close(): Promise<void> {
    execFileSync('wineserver', ['--kill'], { env: this.env, stdio: 'ignore' });
    await super.close();
  }

  private boot(env: NodeJS.ProcessEnv): void {
    // Wine's services stay up, or each program would start them anew and they would hold on to its output.
    execFileSync('wineserver', ['--persistent'], { env, stdio: 'ignore' });
    execFileSync(wine, ['cmd', '/c', 'exit'], { env, stdio: 'ignore' });
  }
}
