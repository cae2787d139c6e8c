import { randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { driverPath } from '../support/driver';
import { test } from '../support/fixtures';
import { remoteControlPort, until } from '../support/sandbox';
import { startWebDav } from '../support/servers';
import { onSmallDisk } from '../support/own-mounts';

describe.concurrent('the cache of a mount', () => {
  test('is refreshed, warmed and inspected over its remote control', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    expect(await readdir(target)).toEqual([]);
    mkdirSync(server.fileOf('new/deep/deeper'), { recursive: true });
    expect(await readdir(target)).toEqual([]);

    expect(await app.act('refresh_remote_view', { id })).toMatchObject({
      kind: 'cache',
      command:
        `rclone 'rc' '--url' 'http://127.0.0.1:${remoteControlPort(id)}/' '--rc-user' 'velto' ` +
        "'--rc-pass' '[redacted]' 'vfs/refresh' 'recursive=false'",
      message: "Remote view refreshed for 'Photos'.",
    });
    expect(await readdir(target)).toEqual(['new']);

    const warmed = await app.act('warm_remote_listing', { id });
    expect(warmed.message).toBe("Remote listing warm-up started for 'Photos'.");
    const knownFolders = async () =>
      JSON.parse((await app.act('show_vfs_cache_status', { id })).stdout).metadataCache.dirs;
    await until('the whole tree to be listed', async () => (await knownFolders()) === 4);

    const stranger = await fetch(`http://127.0.0.1:${remoteControlPort(id)}/config/dump`, { method: 'POST' });
    expect(stranger.status).toBe(401);
  });

  test('is reached under the prefix that the options give its remote control', async ({ user }) => {
    const app = user.start();
    const options = '--rc-baseurl /velto/rc/';
    const { id, target } = await user.mount(app, await startWebDav(user), { options });

    expect(await app.act('show_vfs_cache_status', { id })).toMatchObject({
      success: true,
      command: expect.stringContaining(`'--url' 'http://127.0.0.1:${remoteControlPort(id)}/velto/rc/'`),
      message: "VFS cache status loaded for 'Photos'.",
    });
    expect(await app.act('unmount_target', { target })).toMatchObject({ message: 'Unmount completed.' });
    expect(user.mounts()).toEqual([]);
  });

  test('keeps prefetched files when the server has gone', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const content = randomBytes(3_000_000);
    mkdirSync(server.fileOf('docs'));
    writeFileSync(server.fileOf('docs/a.bin'), content);
    const profile = await user.mount(app, server);
    const { id, target } = profile;
    await expect(app.call('prefetch_pinned_files', { id })).rejects.toThrow(
      'Add at least one Keep Local path',
    );

    await app.call('save_profile', {
      profile: { ...profile, keepLocalPaths: '../x\n./docs/a.bin\ndocs\ngone' },
    });
    const report = await app.act('prefetch_pinned_files', { id });
    expect(report).toMatchObject({
      command: `prefetch-vfs-cache '${target}' '../x' 'docs/a.bin' 'docs' 'gone'`,
      stdout: `${target}/docs/a.bin - 3000000 bytes\nPrefetched 1 file(s), 3000000 byte(s) total.`,
      code: 1,
      message: "Keep Local prefetch failed for 'Photos'.",
    });
    expect(report.stderr.split('\n')).toEqual([
      "Keep Local path '../x' must stay inside the mount target.",
      `Keep Local path '${target}/docs' is a directory; add file paths.`,
      `Failed to inspect Keep Local path '${target}/gone': No such file or directory`,
    ]);

    await server.stop();
    expect((await readFile(join(target, 'docs/a.bin'))).equals(content)).toBe(true);
  });

  test('is measured, unless adaptive control defers that', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    writeFileSync(server.fileOf('a'), 'abc');
    const profile = await user.mount(app, server, { keepLocalPaths: 'a' });
    const { id, target } = profile;

    const measured = await app.act('measure_pinned_files', { id });
    expect(measured.message).toBe("Pinned file read measurement completed for 'Photos'.");
    expect(measured.stdout.replaceAll(/\d+\.\d\d/g, 'N').split('\n')).toEqual([
      `${target}/a - first 3 bytes in N ms (N MiB/s); cached 3 bytes in N ms (N MiB/s); cached-read ratio Nx`,
      'Measured 1 pinned file(s), 3 byte(s) first-read total, 3 byte(s) cached-read total.',
      'Total first-read time N ms, cached-read time N ms, aggregate cached-read ratio Nx.',
    ]);

    const frugal = { ...profile, adaptiveControlEnabled: true, adaptiveControlMode: 'conserve' };
    await app.call('save_profile', { profile: frugal });
    expect(await app.act('measure_pinned_files', { id })).toMatchObject({
      success: true,
      command: 'adaptive-control measure pinned files',
      stdout: 'Deferred measure pinned files: conserve mode is enabled.',
      message: "Adaptive sync deferred for 'Photos'.",
    });
  });

  test("is not warmed on a full local disk, however large the remote's is", async ({ user }) => {
    const disk = user.folder('small');
    const app = user.start({ command: onSmallDisk(disk, driverPath('asan')) });
    const fields = { target: join(disk, 'mount'), adaptiveControlEnabled: true };
    const { id } = await user.mount(app, await startWebDav(user), fields);

    expect((await app.act('warm_remote_listing', { id })).stdout).toBe(
      'Deferred warm remote listing: local resources are constrained (low free disk (0.0 GiB)).',
    );
  });
});
