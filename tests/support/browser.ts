import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { type Browser, chromium, type Locator, type Page, type Route } from 'playwright-core';
import { afterAll, expect, onTestFinished } from 'vitest';
import { projectRoot } from './sandbox';

const origin = 'https://velto.localhost';
const adapterHealthUrl = 'http://127.0.0.1:18780/health';

/** Answers the page's commands. To refuse one, it throws an Error whose message is the sentence. */
export type Backend = (command: string, args: object) => unknown;

interface PageOptions {
  /** Without one the page finds no shell, and runs in its preview mode. */
  backend?: Backend;
  locale?: string;
  localStorage?: Record<string, string>;
  /** Whether to return only once the first dashboard is shown. */
  waitForDashboard?: boolean;
  /** Whether the page's clock stands still from the start, so that its timers fire only as the test runs them. */
  clockPaused?: boolean;
}

let browser: Promise<Browser> | undefined;
afterAll(async () => (await browser)?.close());

export function launchChromium(): Promise<Browser> {
  const candidates = process.env.PATH!.split(delimiter).map((folder) => join(folder, 'chromium'));
  const executablePath = candidates.find(existsSync);
  if (!executablePath) throw new Error('chromium is not on PATH.');
  if (!existsSync(join(projectRoot, 'dist'))) throw new Error('The page is not built; run scripts/build.');
  return chromium.launch({ executablePath });
}

/** The built page in Chromium. A console error, or a request that it should not make, fails the test. */
export async function openPage({
  backend,
  locale = 'en-US',
  localStorage = {},
  waitForDashboard = true,
  clockPaused = false,
}: PageOptions = {}): Promise<VeltoPage> {
  const entries = Object.entries(localStorage).map(([name, value]) => ({ name, value }));
  const context = await (
    await (browser ??= launchChromium())
  ).newContext({
    locale,
    timezoneId: 'UTC',
    viewport: { width: 1520, height: 940 },
    storageState: { cookies: [], origins: [{ origin, localStorage: entries }] },
  });
  const faults: string[] = [];
  onTestFinished(async () => {
    await context.close();
    expect(faults).toEqual([]);
  });

  const page = await context.newPage();
  page.on('console', (message) => message.type() === 'error' && faults.push(message.text()));
  page.on('pageerror', (error) => faults.push(String(error)));
  await page.route('**/*', (route) => serve(route, faults));
  await page.clock.install();
  if (clockPaused) await page.clock.pauseAt(Date.now() + 60_000);
  if (backend) await installShell(page, backend);
  await page.goto(origin);

  const velto = new VeltoPage(page);
  if (waitForDashboard) await velto.loaded();
  return velto;
}

function serve(route: Route, faults: string[]): Promise<void> {
  const url = new URL(route.request().url());
  if (url.origin === origin) {
    return route.fulfill({
      path: join(projectRoot, 'dist', url.pathname === '/' ? 'index.html' : url.pathname),
    });
  }
  if (url.href !== adapterHealthUrl) faults.push(`Fetched ${url}`);
  return route.fulfill({ headers: { 'access-control-allow-origin': '*' } });
}

/** Plays the shell. A native event is raised by dispatching a CustomEvent of its name on the window. */
async function installShell(page: Page, backend: Backend): Promise<void> {
  await page.exposeFunction('callBackend', backend);
  await page.addInitScript(`window.veltoShell = {
    invoke: (command, args) => callBackend(command, args).catch((error) => Promise.reject(error.message)),
    listen: async (event, handler) => addEventListener(event, ({ detail }) => handler(detail)),
  }`);
}

/** The page as its user finds things in it: by role and by visible name. */
export class VeltoPage {
  readonly profiles: Locator;
  readonly selectedProfile: Locator;
  readonly toasts: Locator;
  readonly modal: Locator;
  readonly panelStatus: Locator;

  constructor(readonly page: Page) {
    this.profiles = page.locator('ts-profile-list .profile-item');
    this.selectedProfile = page.locator('ts-profile-list [aria-selected=true] .profile-item__name');
    this.toasts = page.locator('cds-toast-notification');
    this.modal = page.locator('cds-modal');
    this.panelStatus = page.locator('.gdrive-panel cds-tag');
  }

  /** Waits until no dashboard load is under way. */
  loaded(): Promise<void> {
    return this.page.locator('.session-sync cds-button:not([disabled])').waitFor();
  }

  button(name: string): Locator {
    return this.page.getByRole('button', { name, exact: true });
  }

  field(label: string): Locator {
    return this.page.getByLabel(label, { exact: true });
  }

  dropdown(label: string): Locator {
    return this.page.getByRole('combobox', { name: label, exact: true });
  }

  toggle(label: string): Locator {
    return this.page.locator('cds-toggle').filter({ hasText: label }).locator('label');
  }

  async fill(fields: Record<string, string>): Promise<void> {
    for (const [label, text] of Object.entries(fields)) await this.field(label).fill(text);
  }

  async choose(label: string, item: string): Promise<void> {
    await this.dropdown(label).click();
    await this.page.getByRole('option', { name: item, exact: true }).click();
  }

  select(name: string): Promise<void> {
    return this.profiles.filter({ hasText: name }).click();
  }

  /** Waits for the oldest toast and closes it. Gives its kind, title, reason and subtitle, joined by " | ". */
  async takeToast(): Promise<string> {
    const toast = await this.toasts.first().elementHandle();
    return toast!.evaluate((element: HTMLElement & { subtitle: string }) => {
      const text = (selector: string) => element.querySelector<HTMLElement>(selector)?.innerText;
      const shown = [element.getAttribute('kind'), text('.ts-toast__title'), text('.ts-toast__reason')];
      element.shadowRoot!.querySelector('button')!.click();
      return [...shown, element.subtitle].filter(Boolean).join(' | ');
    });
  }

  /** Presses a button, and takes the toast that follows. */
  async act(button: string): Promise<string> {
    await this.button(button).click();
    return this.takeToast();
  }

  /** Lets the five seconds pass after which the page polls and a toast goes. */
  async waitFiveSeconds(): Promise<void> {
    await this.page.clock.fastForward(5000);
    // Only by then does a poll that is still unanswered show as under way.
    await this.page.clock.runFor(100);
    await this.loaded();
  }
}

export const expectText = (locator: Locator) =>
  expect.poll(async () =>
    (await locator.allInnerTexts()).map((text) => text.trim().replace(/\s+/g, ' ')).join(' | '),
  );
export const expectValue = (locator: Locator) => expect.poll(() => locator.inputValue());
export const expectEnabled = (locator: Locator) => expect.poll(() => locator.isEnabled());
export const expectVisible = (locator: Locator) => expect.poll(() => locator.isVisible());
export const expectFocused = (locator: Locator) =>
  expect.poll(() => locator.evaluate((element) => element.matches(':focus')));
