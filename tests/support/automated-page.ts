import { type App, type Desktop, testDesktopPath } from './desktop';
import { freePort, isListening, until } from './sandbox';

/** The page in the real window, reached through WebKit's WebDriver. */
export class AutomatedPage {
  private constructor(
    readonly app: App,
    private readonly session: string,
  ) {}

  /** Starts velto-test-desktop, or a copy of it, and waits for its page. */
  static async launch(desktop: Desktop, env: NodeJS.ProcessEnv = {}, program = testDesktopPath) {
    const inspectorPort = await freePort();
    const inspector = `127.0.0.1:${inspectorPort}`;
    const app = desktop.launch(program, {
      VELTO_TEST_AUTOMATION: '1',
      WEBKIT_INSPECTOR_SERVER: inspector,
      ...env,
    });
    await until('the window', () => app.isVisible());

    const port = await freePort();
    desktop.sandbox.spawn('WebKitWebDriver', [`--port=${port}`, `--target=${inspector}`], {
      env: desktop.env,
    });
    await until('WebDriver', () => isListening(port));
    const sessions = `http://127.0.0.1:${port}/session`;
    const { sessionId } = await post(sessions, {
      capabilities: { alwaysMatch: { timeouts: { script: 600_000 } } },
    });

    const page = new AutomatedPage(app, `${sessions}/${sessionId}`);
    await until('the page', () =>
      page.evaluate(`return !!document.querySelector('ts-profile-list')`).catch(() => {}),
    );
    return page;
  }

  /** Runs the body of an async function in the page. It finds the other arguments in `arguments`. */
  evaluate<Value>(body: string, ...args: unknown[]): Promise<Value> {
    return post(`${this.session}/execute/sync`, { script: `return (async () => { ${body} })()`, args });
  }

  /** Calls a command as the page does. */
  invoke<Value>(command: string, args: object = {}): Promise<{ value?: Value; error?: string }> {
    const outcome = '.then((value) => ({ value }), (error) => ({ error }))';
    return this.evaluate(`return veltoShell.invoke(...arguments)${outcome}`, command, args);
  }

  text(): Promise<string> {
    return this.evaluate('return document.body.innerText');
  }

  /** A real click, which counts as the user's. */
  async click(selector: string): Promise<void> {
    const element = await post(`${this.session}/element`, { using: 'css selector', value: selector });
    await post(`${this.session}/element/${Object.values(element)[0]}/click`, {});
  }
}

async function post(address: string, body: object) {
  const response = await fetch(address, { method: 'POST', body: JSON.stringify(body) });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`${value.error}: ${value.message}`);
  return value;
}
