// Mounts on Windows, under Wine, with scripted programs. Wine has no WinFsp and no junctions: a drive letter is played
// by a link to a device that is not there, and a mount at a folder is followed only as far as rclone's start.

import { once } from 'node:events';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, expect, onTestFinished, test } from 'vitest';
import type { Dashboard, Driver, DriverOptions, Profile } from '../support/driver';
import { directPuppets } from '../support/puppets';
import { namedProfileId, projectRoot, remoteControlPort } from '../support/sandbox';
import { Stranger } from '../support/stranger';
import { WineMachine } from '../support/wine';
import { linkProgram, WindowsPrograms } from './windows-programs';

let machine: WineMachine;
let puppets: Awaited<ReturnType<typeof directPuppets>>;
let programs: WindowsPrograms;
let app: Driver;

const start = (options: DriverOptions = {}) =>
  machine.start({ ...options, env: { ...puppets.env, WINEPATH: 'C:\\Tools' } });

async function restart(options: DriverOptions = {}) {
  expect(await app.close()).toBe(0);
  app = start(options);
}

beforeAll(async () => {
  machine = new WineMachine();
  puppets = await directPuppets((puppet) => programs.play(puppet));
  machine.install('velto-puppet.exe', `${machine.programFolder}\\net.exe`);
  machine.install('velto-puppet.exe', 'C:\\Tools\\rclone.exe');
  machine.install('velto-puppet.exe', linkProgram);
});

beforeEach(() => {
  rmSync(machine.hostPath(machine.appFolder), { recursive: true, force: true });
  programs = new WindowsPrograms(machine, puppets.env);
  app = start();
});

// Whatever a test leaves mounted, even one that fails, is ended, so that a fault fails only its own test.
afterEach(async () => {
  try {
    await programs.clear();
  } finally {
    expect(await app.close()).toBe(0);
  }
});

afterAll(async () => {
  puppets?.close();
  await machine?.close();
});

const addressOf = (id: string) => `127.0.0.1:${remoteControlPort(id)}`;
const targetsIn = ({ mounts }: Dashboard) => mounts.map(({ target }) => target);
const mountedTargets = async () => targetsIn(await app.call('load_dashboard'));
const mount = (id: string) => app.act('mount_profile', { id });
const unmount = (target: string) => app.act('unmount_target', { target });

// Their ids are named in the sandbox, which hands their ports to no other test.
async function connect(id: string, target: string, fields: Partial<Profile> = {}) {
  const profile = {
    id: namedProfileId(id),
    name: id,
    kind: 'velto',
    target,
    autoCreateTarget: true,
    ...fields,
  };
  expect(await app.act('connect_velto', { profile })).toMatchObject({ success: true });
}

async function connectAndMount(id: string, target: string) {
  await connect(id, target);
  expect(await mount(id)).toMatchObject({ success: true, message: `Mounted '${id}'.` });
}

test('a drive is mounted, listed beside the network drives, outlives Velto, and is ended by core/quit', async () => {
  await connect('images', 'X:');
  expect(await mountedTargets()).toEqual(['N:']);
  expect((await app.call('mount_profile', { id: 'images' })).mounts).toMatchObject([
    { target: 'N:', source: '\\\\nas\\share', fsType: 'Microsoft Windows Network' },
    { target: 'X:', fsType: 'FUSE-rclone' },
  ]);
  // The storage is read once, and the table never asks a server, which may hang.
  expect(programs.rcMethods).toEqual(['vfs/refresh']);

  await restart();
  expect((await mount('images')).message).toBe("Mount is already available at 'X:'.");

  programs.runs.length = 0;
  const dashboard = await app.call('unmount_target', { target: ' X: ' });
  expect(dashboard.action).toMatchObject({ success: true, message: 'Unmount completed.', stderr: '' });
  expect(dashboard.action!.command).toMatch(/^rclone 'rc' .* '\[redacted\]' 'core\/quit'$/);
  expect(dashboard.focusProfileId).toBe('images');
  expect(targetsIn(dashboard)).toEqual(['N:']);
  expect(programs.rcMethods.slice(0, 3)).toEqual(['vfs/list', 'vfs/stats', 'core/quit']);
  expect(programs.netChanges).toEqual([]);

  expect((await mount('images')).message).toBe("Mounted 'images'.");
});

test('a mount whose storage does not answer is ended, and its drive is left free', async () => {
  programs.rootReads = 'directory not found';
  await connect('images', 'X:');
  await expect(mount('images')).rejects.toThrow('Failed to start rclone mount: directory not found');
  const [rclone] = programs.runs.filter(({ args }) => args[0] === 'mount');
  expect(rclone.isRunning).toBe(false);

  await programs.clear();
  programs.rootReads = 'OK';
  expect(await mount('images')).toMatchObject({ success: true, message: "Mounted 'images'." });
});

test('the row has the target as it is stored, and a local disk gets none', async () => {
  await connectAndMount('images', 'x:\\');
  await connect('disk', 'C:');
  await connect('folder', 'C:\\windows');
  await connect('inside', 'X:\\inside');
  expect(await mountedTargets()).toEqual(['N:', 'x:\\']);

  expect(await unmount('X:')).toMatchObject({ success: true });
  expect(programs.mounts.size).toBe(0);
});

test('an unmount is reported as completed only when the drive is gone', async () => {
  await connectAndMount('images', 'X:');

  // Other commands go on while it waits.
  const toldToQuit = new Promise<string>((resolve) => (programs.afterQuit = resolve));
  let isAnswered = false;
  const report = unmount('X:').finally(() => (isAnswered = true));
  const address = await toldToQuit;
  expect(await mountedTargets()).toEqual(['N:', 'X:']);
  expect(isAnswered).toBe(false);
  await programs.end(address);
  expect(await report).toMatchObject({ success: true });

  await mount('images');
  await restart({ timeLimits: { mount: 300 } });
  expect(await unmount('X:')).toMatchObject({
    success: false,
    message: 'Unmount failed.',
    stderr: 'rclone was told to quit, but the mount is still there.',
  });
});

test("another profile's server on the same port is left alone", async () => {
  let number = 0;
  while (addressOf(`rival${number}`) !== addressOf('images')) ++number;
  const rival = `rival${number}`;
  await connectAndMount(rival, 'X:');
  await connect('images', 'X:');
  await expect(mount('images')).rejects.toThrow("another mount, or a dead one, is at 'X:'");

  // Now only "images" claims the drive, and what answers on its port is not its own: "images" has never been mounted,
  // so it has no login to ask with. Deleting the rival would end its mount, so it is taken out of the list by hand.
  const list = machine.hostPath(`${machine.appFolder}\\profiles.json`);
  const profiles = JSON.parse(readFileSync(list, 'utf8')) as Profile[];
  writeFileSync(list, JSON.stringify(profiles.filter(({ id }) => id !== rival)));
  programs.runs.length = 0;
  expect(await unmount('X:')).toMatchObject({ success: false, command: 'net use X: /delete /y' });
  expect(programs.rcMethods).toEqual([]);
  expect(await mountedTargets()).toEqual(['N:', 'X:']);
});

test("a port that another user's program holds is asked nothing, however it would answer", async () => {
  await connectAndMount('rival', 'X:');
  await connect('images', 'X:');
  const stranger = await Stranger.start(machine, remoteControlPort('images'), 'velto-images:');
  onTestFinished(() => stranger.stop());
  programs.runs.length = 0;

  for (const [command, refusal] of [
    ['show_vfs_cache_status', 'Mount this profile before using VFS cache controls.'],
    ['refresh_remote_view', 'Mount this profile before using VFS cache controls.'],
    ['mount_profile', "Failed to start rclone mount: another mount, or a dead one, is at 'X:'"],
  ])
    await expect(app.call(command, { id: 'images' }), command).rejects.toThrow(refusal);
  expect(programs.rcMethods).toEqual([]);
  expect(stranger.requests).toEqual([]);
});

test('a mount is still ended after its profile has been given another target', async () => {
  await connectAndMount('images', 'X:');
  await app.call('save_profile', { profile: { id: 'images', name: 'images', kind: 'velto', target: 'Y:' } });
  expect(await unmount('X:')).toMatchObject({ success: true, command: expect.stringContaining('core/quit') });
  expect(programs.mounts.size).toBe(0);
});

test('a mount is listed and ended where it was made, when its profile has another target', async () => {
  await connectAndMount('images', 'X:');
  await app.call('save_profile', { profile: { id: 'images', name: 'images', kind: 'velto', target: 'Y:' } });
  expect(await mountedTargets()).toEqual(['N:', 'x:']);
  await expect(mount('images')).rejects.toThrow(
    "Profile 'images' is still mounted at 'x:'. Unmount it first.",
  );

  expect(await unmount('Y:')).toMatchObject({ success: true, command: expect.stringContaining('core/quit') });
  expect(programs.mounts.size).toBe(0);
  expect(await mountedTargets()).toEqual(['N:']);
});

test('a mounted profile is deleted only once its drive is ended, and stays while rclone cannot tell its uploads', async () => {
  await connectAndMount('images', 'X:');
  const said = '2025/01/02 03:04:05 Failed to rc: connection failed: Post "http://127.0.0.1/vfs/stats": EOF';
  programs.rcFailures.set('vfs/stats', `${said}\r\n`);
  await expect(app.act('delete_profile', { id: 'images' })).rejects.toThrow(
    `Profile 'images' was not deleted: rclone could not be asked about its uploads (${said}), so its mount stays.`,
  );
  expect(programs.rcMethods).not.toContain('core/quit');
  expect(await mountedTargets()).toEqual(['N:', 'X:']);

  programs.rcFailures.clear();
  expect(await app.act('delete_profile', { id: 'images' })).toMatchObject({
    message: "Deleted profile 'images'.",
  });
  expect(programs.rcMethods).toContain('core/quit');
  expect(programs.mounts.size).toBe(0);
});

test('an unmount that could not learn of the uploads says why', async () => {
  await connectAndMount('images', 'X:');
  const said = '2025/01/02 03:04:05 Failed to rc: connection failed: Post "http://127.0.0.1/vfs/stats": EOF';
  programs.rcFailures.set('vfs/stats', `${said}\r\n`);
  expect(await unmount('X:')).toMatchObject({
    success: true,
    asksAttention: true,
    message: `Unmount completed, but rclone could not be asked about uploads (${said}); any that wait will be sent at the next mount.`,
  });
  expect(await mountedTargets()).toEqual(['N:']);
});

test('an unmount waits for a file whose record says that it is to be sent, though rclone has not queued it yet', async () => {
  await restart({ timeLimits: { uploads: 2000 } });
  await connectAndMount('images', 'X:');
  leaveUploadRecord('images');
  expect(await unmount('X:')).toMatchObject({
    success: true,
    asksAttention: true,
    message: 'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.',
  });
  expect(programs.rcMethods.filter((method) => method === 'vfs/stats').length).toBeGreaterThan(2);
  expect(await mountedTargets()).toEqual(['N:']);
});

/** Leaves what rclone keeps in its cache beside a file of the profile's that it has yet to send. */
function leaveUploadRecord(id: string) {
  const cache = machine.hostPath(`${machine.userProfile}\\AppData\\Local\\rclone`);
  onTestFinished(() => rmSync(cache, { recursive: true, force: true }));
  mkdirSync(join(cache, 'vfsMeta', `velto-${id}`), { recursive: true });
  writeFileSync(join(cache, 'vfsMeta', `velto-${id}`, 'late.txt'), JSON.stringify({ Dirty: true }));
}

test('an upload left in the cache is sent before the drive is mounted, by an rclone that serves it to no one', async () => {
  await connect('images', 'X:');
  leaveUploadRecord('images');
  expect(await mount('images')).toMatchObject({ message: "Mounted 'images'." });

  const started = programs.runs.filter(({ args }) => ['serve', 'mount'].includes(args[0]));
  expect(started.map(({ args }) => args[0])).toEqual(['serve', 'mount']);
  const [sender, mounted] = started;
  expect(sender.args.slice(0, 3)).toEqual(['serve', 'http', 'velto-images:']);
  for (const flag of ['--addr', '--rc-addr']) expect(sender.option(flag)).toBe('127.0.0.1:0');
  const passwords = [sender.env.RCLONE_RC_PASS, sender.env.RCLONE_PASS];
  for (const password of passwords) {
    expect(password).toMatch(/^[0-9a-f]{48}$/);
    expect(sender.args.join(' ')).not.toContain(password);
    expect(app.transcript.join()).not.toContain(password);
  }
  expect(passwords).not.toContain(mounted.env.RCLONE_RC_PASS);
  // Told to go once nothing was left, and gone before the mount asked its storage anything.
  expect(programs.rcMethods).toEqual(['vfs/stats', 'vfs/stats', 'core/quit', 'vfs/refresh']);
  await sender.ended;
});

test('an upload that cannot be sent keeps the drive from being mounted, and is said to wait', async () => {
  await restart({ timeLimits: { uploads: 2000 } });
  programs.storageTakesUploads = false;
  await connect('images', 'X:');
  leaveUploadRecord('images');
  await expect(mount('images')).rejects.toThrow(
    /^Failed to start rclone mount: 1 upload\(s\) left in rclone's cache '.+' were not sent within 2 s; they stay there, and a mount would show them empty, so mount again once the storage answers$/,
  );
  expect(programs.runs.filter(({ args }) => args[0] === 'mount')).toEqual([]);
  expect(programs.rcMethods).not.toContain('core/quit');
  await Promise.all([...programs.senders.values()].map(({ rclone }) => rclone.ended));
  expect(await mountedTargets()).toEqual(['N:']);
});

test('every other target goes to net use, as one argument', async () => {
  await connect('idle', 'Y:');
  expect(await unmount('N:')).toMatchObject({
    command: 'net use N: /delete /y',
    success: true,
    stdout: 'N: was deleted successfully.',
    message: 'Unmount completed.',
  });

  const others = ['Y:', 'C:\\내 폴더\\', 'C:\\a" * "b & calc %PATH% ^'];
  for (const target of others)
    expect(await unmount(target)).toMatchObject({ success: false, code: 2, message: 'Unmount failed.' });
  expect(programs.netChanges).toEqual(['N:', ...others].map((target) => ['use', target, '/delete', '/y']));
});

test('net is never handed a wildcard, an option or a relative target, and nothing is mounted where it could not be found', async () => {
  for (const target of ['*', ' * ', '/x', '/persistent:no', 'a" * "b & calc %PATH% ^'])
    await expect(unmount(target)).rejects.toThrow('Target must be a drive letter such as V: or a full path');
  expect(programs.netChanges).toEqual([]);

  const anywhere = { id: 'anywhere', name: 'anywhere', kind: 'velto', target: '*' };
  await expect(app.act('connect_velto', { profile: anywhere })).rejects.toThrow(
    'Target must be a drive letter such as V: or a full path',
  );
  await connect('share', '\\\\cloud\\photos');
  await expect(mount('share')).rejects.toThrow('is a network path');
  expect(programs.runs.filter(({ args }) => args[0] === 'mount')).toEqual([]);
});

test('for a folder only the missing parents are created, and only when the profile asks', async () => {
  await connect('manual', 'C:\\내 mounts\\deep\\manual', { autoCreateTarget: false });
  await expect(mount('manual')).rejects.toThrow('parent of mountpoint directory does not exist');

  await connect('images', 'C:\\내 mounts\\deep\\photos\\');
  await expect(mount('images')).rejects.toThrow('the folder would do');
  expect(readdirSync(machine.hostPath('C:\\내 mounts\\deep'))).toEqual([]);

  await connect('nowhere', 'Q:\\mounts\\photos');
  await expect(mount('nowhere')).rejects.toThrow("Failed to create target directory 'Q:\\mounts\\photos': ");
});

test('a missing WinFsp is told to the user', async () => {
  programs.hasWinFsp = false;
  await connect('images', 'X:');
  await expect(mount('images')).rejects.toThrow(/^Failed to start rclone mount: .*cannot find winfsp/);
});

test('rclone.exe in the bin folder comes before one on PATH, and one in the working folder never runs', async () => {
  const own = `${machine.appFolder}\\bin\\rclone.exe`;
  machine.write('rclone.exe', 'Lies in the working folder, and would fail to start.');

  await connect('first', 'X:');
  machine.install('velto-puppet.exe', own);
  await connectAndMount('second', 'Y:');
  const started = programs.runs.map(({ program }) => program);
  // Connect and its reading back twice, mount and the mount's first reading of the storage.
  expect(started.filter((path) => path.endsWith('rclone.exe'))).toEqual([
    'C:\\Tools\\rclone.exe',
    'C:\\Tools\\rclone.exe',
    own,
    own,
    own,
    own,
  ]);
});

test('adaptive control asks a network location nothing about its free space', async () => {
  const wine = join(projectRoot, 'scripts/wine');
  const link = (...args: string[]) =>
    once(machine.spawn(wine, [linkProgram, ...args], { env: puppets.env }), 'exit');
  await link('M:', '\\Device\\LanmanRedirector\\;M:0000000000012345\\nas\\photos');
  onTestFinished(() => link('M:').then(() => {}));

  // Wine writes what the program asks of the system to standard error.
  const trace = machine.path('trace');
  expect(await app.close()).toBe(0);
  app = machine.start({
    command: ['sh', '-c', 'exec "$@" 2>"$0"', trace, wine, `${machine.programFolder}\\velto-driver.exe`],
    env: { ...puppets.env, WINEPATH: 'C:\\Tools', WINEDEBUG: '+file,+volume' },
  });
  const preview = (target: string) =>
    app.call<{ mountCommand: string }>('preview_profile', {
      profile: { id: 'p', name: 'p', kind: 'velto', target, adaptiveControlEnabled: true },
    });
  for (const target of ['M:\\photos', '\\\\nas\\photos\\album', `${machine.userProfile}\\photos`])
    expect((await preview(target)).mountCommand).toContain('--vfs-cache-max-size');
  expect(await app.close()).toBe(0);

  const asked = readFileSync(trace, 'utf8')
    .split('\n')
    .filter((line) => /:(CreateFileW|GetDiskFreeSpaceExW) L"/.test(line));
  expect(asked.filter((line) => /L"(M:|\\{4}nas)/i.test(line))).toEqual([]);
  expect(asked.filter((line) => line.includes(':GetDiskFreeSpaceExW L"C:\\\\users'))).toHaveLength(1);
  app = start();
});

test('the password reaches rclone in its environment, and shows nowhere else', async () => {
  await connectAndMount('images', 'X:');
  const password = programs.mounts.get(addressOf('images'))!.rclone.env.RCLONE_RC_PASS;
  expect(password).toMatch(/^[0-9a-f]{48}$/);
  expect(await unmount('X:')).toMatchObject({ success: true });

  for (const { args, env } of programs.runs) {
    expect(args.join(' ')).not.toContain(password);
    expect(env.RCLONE_RC_PASS).toBe(['mount', 'rc'].includes(args[0]) ? password : undefined);
  }
  expect(app.transcript.join()).not.toContain(password);
});
