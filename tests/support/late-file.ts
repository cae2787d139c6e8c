// A file that an unmount leaves in rclone's cache, unsent, and that the next mount sends.

import { readdirSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect } from 'vitest';
import type { Driver } from './driver';
import type { Server } from './servers';

export const lateFile = { name: 'late.txt', text: 'worth keeping' };

export const uploadLeft =
  'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.';

/** What the server holds of the file, or '' for none. */
export const lateOnServer = (server: Server) =>
  readFile(server.fileOf(lateFile.name), 'utf8').catch(() => '');

/**
 * Writes the file into the mount while its server is down, and unmounts, which leaves it in the cache. The server is
 * started again afterwards, unless it is to stay down.
 */
export async function leaveLateFile(
  app: Driver,
  server: Server,
  target: string,
  { serverComesBack = true } = {},
): Promise<void> {
  await server.stop();
  await writeFile(join(target, lateFile.name), lateFile.text);
  expect((await app.act('unmount_target', { target })).message).toBe(uploadLeft);
  if (serverComesBack) await server.start();
}

/**
 * Once the mount has answered, the storage holds the file, and it reads back whole through the mount, even when the
 * folder is listed as soon as it is there, as a user or a file manager would.
 */
export async function expectLateFileSent(server: Server, target: string): Promise<void> {
  expect(readdirSync(target)).toContain(lateFile.name);
  expect(await lateOnServer(server)).toBe(lateFile.text);
  expect(await readFile(join(target, lateFile.name), 'utf8')).toBe(lateFile.text);
}
