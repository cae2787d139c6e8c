import { once } from 'node:events';
import { existsSync, readFileSync } from 'node:fs';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { AutomatedPage } from '../support/automated-page';
import { Desktop, productPath, testDesktopPath } from '../support/desktop';
import { Sandbox, until } from '../support/sandbox';
import { linuxTarget, manifestPath, signedRelease, SigningKey, UpdateServer } from '../support/updates';

const newBuild = readFileSync(productPath);

let sandbox: Sandbox;
let desktop: Desktop;
let server: UpdateServer;
let installed: string;
let env: NodeJS.ProcessEnv;

beforeEach(async () => {
  sandbox = new Sandbox();
  desktop = await Desktop.start(sandbox);
  server = await UpdateServer.start(sandbox.home);
  const key = new SigningKey(sandbox.home);
  server.publish(signedRelease(key, '99.0.0', linuxTarget, newBuild));
  installed = sandbox.write('installed/velto', readFileSync(testDesktopPath), 0o755);
  env = {
    VELTO_TEST_UPDATE_ENDPOINT: server.endpoint,
    VELTO_TEST_UPDATE_KEY: key.publicKey,
    VELTO_TEST_AUTHORITY: server.certificate,
  };
});

afterEach(() => {
  server.stop();
  return sandbox.close();
});

/** Keeps the download waiting until the function that this gives is called. */
function holdDownload(): () => void {
  const gate = new EventTarget();
  const opened = once(gate, 'open');
  server.routes.set('/package', (_, response) => opened.then(() => response.end(newBuild)));
  return () => gate.dispatchEvent(new Event('open'));
}

const isRunningNewBuild = (pid?: number) => readFileSync(`/proc/${pid}/exe`).equals(newBuild);

test('a visible window announces the update, and the old program keeps running', async () => {
  const page = await AutomatedPage.launch(desktop, env, installed);
  const toast = `return document.querySelector('cds-toast-notification .ts-toast__title')?.textContent`;
  await expect.poll(() => page.evaluate(toast)).toBe('Velto Desktop 99.0.0 is ready');
  expect(readFileSync(installed).equals(newBuild)).toBe(true);

  // A restart would have been asked for right after the announcement, and so before this command.
  expect(await page.invoke('load_dashboard')).toHaveProperty('value');
  expect(isRunningNewBuild(page.app.process.pid)).toBe(false);
  expect(await page.app.quit()).toBe(0);
});

test('a hidden window gives way to the new program, and the old web view ends', async () => {
  const webProcesses = () =>
    sandbox
      .processes()
      .flatMap(({ pid, commandLine }) => (/WebKit\w+Process/.test(commandLine[0]) ? [pid] : []));
  const letThrough = holdDownload();
  const app = desktop.launch(installed, env);
  await app.closeWindow();
  await until('the web view', () => webProcesses().length > 0);
  const oldWebProcesses = webProcesses();
  letThrough();

  await until('the window of the new program', () => app.isVisible());
  expect(isRunningNewBuild(app.process.pid)).toBe(true);
  await expect.poll(() => oldWebProcesses.filter((pid) => existsSync(`/proc/${pid}`))).toEqual([]);
  expect(await app.quit()).toBe(0);
});

test('quitting does not wait for a download, and leaves the program as it was', async () => {
  holdDownload();
  const app = desktop.launch(installed, env);
  await expect.poll(() => server.requests).toEqual([manifestPath, '/package']);
  expect(await app.quit()).toBe(0);
  expect(readFileSync(installed).equals(readFileSync(testDesktopPath))).toBe(true);
});
