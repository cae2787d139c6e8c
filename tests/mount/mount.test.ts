import { spawnSync } from 'node:child_process';
import { once } from 'node:events';
import {
  appendFileSync,
  existsSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { open, readFile, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, expect } from 'vitest';
import { type Driver, driverPath, type Report } from '../support/driver';
import { isPending, test, type User } from '../support/fixtures';
import { expectLateFileSent, lateFile, leaveLateFile, uploadLeft } from '../support/late-file';
import { holdLock, isLocked, storedIds } from '../support/locks';
import { withOwnMounts } from '../support/own-mounts';
import { freeProfileId, remoteControlPort, stopProcess, until } from '../support/sandbox';
import { type Server, startS3, startSftp, startWebDav } from '../support/servers';
import { Stranger } from '../support/stranger';
import { makeUserWithoutFuse } from '../support/user-without-fuse';

describe.concurrent('real storage', () => {
  test.for([
    { name: 'the Velto adapter', start: startWebDav },
    { name: 'S3', start: startS3 },
    { name: 'SFTP', start: startSftp },
  ])('$name is connected, mounted, written, read and removed', async ({ start }, { user }) => {
    const server = await start(user);
    const app = user.start();
    const { id, target } = await user.mount(app, server);
    expect((await app.call('load_dashboard')).mounts).toContainEqual(
      expect.objectContaining({ target, fsType: 'fuse.rclone' }),
    );

    // Straight after the write, rclone has not even begun to upload.
    await writeFile(join(target, 'note.txt'), 'hello');
    const unmounted = await app.call('unmount_target', { target: ` ${target} ` });
    expect(unmounted.focusProfileId).toBe(id);
    expect(unmounted.action).toMatchObject({
      command: `fusermount3 -u '${target}'`,
      stderr: '',
      message: 'Unmount completed.',
      asksAttention: false,
    });
    expect(readFileSync(server.fileOf('note.txt'), 'utf8')).toBe('hello');
    expect(user.mounts()).toEqual([]);

    // With an empty cache, the file can only come from the server.
    const fresh = await user.mount(app, server, { options: `--cache-dir ${user.path('other-cache')}` });
    expect(await readFile(join(fresh.target, 'note.txt'), 'utf8')).toBe('hello');
    await app.call('unmount_target', { target: fresh.target });

    for (const doomed of [id, fresh.id]) await app.call('delete_profile', { id: doomed });
    expect(user.readConfig('rclone.conf').trim()).toBe('');
    expect(readdirSync(user.configDir).sort()).toEqual(['profiles.json', 'profiles.lock', 'rclone.conf']);
  });
});

describe.concurrent('a mount', () => {
  test('outlives the application, and is found and unmounted by its next run', async ({ user }) => {
    const first = user.start();
    const { id, target } = await user.mount(first, await startWebDav(user));
    await first.chooseInTray('quit');
    await first.close();

    const next = user.start();
    expect((await next.act('mount_profile', { id })).message).toBe(
      `Mount is already available at '${target}'.`,
    );
    expect(user.rclone('mount')).toHaveLength(1);
    await next.chooseInTray(`unmount:${id}`);
    await until('the mount to go', () => user.mounts().length === 0);
  });

  test('that an earlier version started with the shared login is still found and unmounted', async ({
    user,
  }) => {
    const app = user.start();
    const { id, target } = await user.connect(app, await startWebDav(user));
    user.write(
      '.config/com.harnix.velto.desktop/remote-control.json',
      '{"user":"velto","password":"earlier"}',
    );
    mkdirSync(target, { recursive: true });
    const rc = ['--rc', '--rc-addr', `127.0.0.1:${remoteControlPort(id)}`, '--rc-user', 'velto'];
    const config = join(user.configDir, 'rclone.conf');
    user.spawn('rclone', ['mount', `velto-${id}:`, target, '--config', config, ...rc], {
      env: { RCLONE_RC_PASS: 'earlier' },
    });
    await until('the mount', () => user.mounts().includes(target));

    expect((await app.act('mount_profile', { id })).message).toBe(
      `Mount is already available at '${target}'.`,
    );
    expect(await app.act('unmount_target', { target })).toMatchObject({
      success: true,
      message: 'Unmount completed.',
    });
    expect(user.mounts()).toEqual([]);
    expect(user.readConfig('remote-control.json')).toContain('earlier');
  });

  test('is started once for two requests, and leaves no zombie and no password behind', async ({ user }) => {
    const app = user.start();
    const { id, kind, target } = await user.connect(app, await startWebDav(user), { options: '-vv' });
    const reports = await Promise.all([app.act('mount_profile', { id }), app.act('mount_profile', { id })]);
    expect(reports.map(({ message }) => message.split(' ')[0])).toEqual(['Mounted', 'Mount']);

    const [rclone, ...others] = user.rclone('mount');
    expect(others).toEqual([]);
    const login = `mount-${kind}-${id}.login`;
    const { password } = JSON.parse(user.readConfig(login));
    expect(statSync(join(user.configDir, login)).mode & 0o777).toBe(0o600);
    await app.call('show_vfs_cache_status', { id });
    await app.call('unmount_target', { target });
    await until('rclone to be reaped', () => !existsSync(`/proc/${rclone.pid}`));
    expect(existsSync(join(user.configDir, login))).toBe(false);

    const log = `mount-${kind}-${id}.log`;
    const seen = [...rclone.commandLine, ...app.transcript, ...user.readConfig(log).split('\n')];
    expect(seen.filter((text) => text.includes(password))).toEqual([]);
    expect(statSync(join(user.configDir, log)).mode & 0o777).toBe(0o600);
  });

  test.for(['trailing/', 'double//slash', 'link/below', 'link'])(
    'is seen and ended when its target is spelled %s',
    async (spelling, { user }) => {
      const target = `${user.home}/${spelling}`;
      symlinkSync(user.folder('real place'), user.path('link'));
      const app = user.start();
      const { id } = await user.mount(app, await startWebDav(user), { target });

      const { action, mounts } = await app.call('refresh_remote_view', { id });
      expect(action).toMatchObject({ success: true });
      expect(mounts.filter(({ source }) => source.includes(id))).toMatchObject([{ target }]);
      expect(await app.act('unmount_target', { target })).toMatchObject({ success: true });
      expect(user.mounts()).toEqual([]);
    },
  );

  test("fails with rclone's own reason on one line", async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    for (const [fields, reason] of [
      [{ options: '--no-such-flag' }, /^Failed to start rclone mount: .*unknown flag: --no-such-flag.*$/],
      [{ autoCreateTarget: false, options: `--log-file ${user.path('log')}` }, /mountpoint does not exist/],
      [{ autoCreateTarget: false }, /^Failed to start rclone mount: .*mountpoint does not exist.*$/],
      [
        { target: join(user.write('file', ''), 'below') },
        /^Failed to create target directory '.*below': .+$/,
      ],
      [{ target: user.path('nul\0') }, /NUL character/],
    ] as const) {
      const { id } = await user.connect(app, server, fields);
      await expect(app.call('mount_profile', { id })).rejects.toThrow(reason);
    }
  });

  test.for([
    {
      holder: 'a listener of this user',
      hold: async (_: User, port: number) => {
        const listener = createServer().listen(port, '127.0.0.1');
        await once(listener, 'listening');
        return () => new Promise<void>((done) => listener.close(() => done()));
      },
    },
    {
      holder: "another user's program",
      hold: async (user: User, port: number) => {
        const stranger = await Stranger.start(user, port, 'other:');
        return () => stranger.stop();
      },
    },
  ])(
    'whose remote-control port $holder holds says which port, and what to do',
    async ({ hold }, { user }) => {
      const app = user.start();
      const { id } = await user.connect(app, await startWebDav(user));
      const port = remoteControlPort(id);
      const release = await hold(user, port);

      await expect(app.call('mount_profile', { id })).rejects.toThrow(
        new Error(
          `Another program holds port ${port} on 127.0.0.1, which this profile's mount needs for its remote control. ` +
            'Close that program, then mount again.',
        ),
      );
      expect(user.mounts()).toEqual([]);
      await release();
      expect(await app.act('mount_profile', { id })).toMatchObject({ message: "Mounted 'Photos'." });
    },
  );

  test('where this user may not open /dev/fuse says what that means, and what to do', async ({ user }) => {
    const ordinary = await makeUserWithoutFuse(user);
    try {
      const server = await startWebDav(user);
      const app = user.start({ command: ordinary.command(driverPath('asan')) });
      const { id, target } = await user.connect(app, server);
      await expect(app.call('mount_profile', { id })).rejects.toThrow(
        new Error(
          'This user may not open /dev/fuse, which every mount needs. Ask the administrator of this computer to ' +
            'let all users read and write it, as most systems do, then mount again.',
        ),
      );
      expect(user.rclone('mount')).toEqual([]);
      // It was that user's driver that mounted, in that user's folder.
      expect(statSync(join(target, '..')).uid).toBe(ordinary.uid);
      await user.expectCleanExits();
    } finally {
      ordinary.remove();
    }
  });

  test.for([
    {
      storage: 'a stopped WebDAV server',
      start: startWebDav,
      fields: {},
      reason: /^Failed to start rclone mount: .*connection refused$/,
    },
    {
      storage: 'an S3 endpoint that refuses connections',
      start: startS3,
      fields: { options: '--low-level-retries 1' },
      reason: /^Failed to start rclone mount: .*connection refused$/,
    },
    {
      storage: 'a stopped SFTP server, which rclone names by the profile',
      start: startSftp,
      fields: { options: '--low-level-retries 1' },
      reason: /^(?!.*tessaro-)Failed to start rclone mount: .*"Photos:".*connection refused/,
    },
    {
      storage: 'an S3 endpoint that refuses connections, retried beyond the time limit',
      start: startS3,
      fields: {},
      reason: /^Failed to start rclone mount: no answer from the storage within 6 s$/,
    },
  ])(
    'over $storage fails with the reason and leaves no mount',
    async ({ start, fields, reason }, { user }) => {
      const app = user.start({ timeLimits: { mount: 6000 } });
      const server = await start(user);
      const { id } = await user.connect(app, server, fields);
      await server.stop();

      await expect(app.call('mount_profile', { id })).rejects.toThrow(reason);
      expect(user.mounts()).toEqual([]);
      expect(user.rclone('mount')).toEqual([]);
    },
  );

  test('is made over a source folder that does not exist yet', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { target } = await user.mount(app, server, { source: 'not/yet' });
    await writeFile(join(target, 'first.txt'), 'made');
    await app.call('unmount_target', { target });
    expect(readFileSync(server.fileOf('not/yet/first.txt'), 'utf8')).toBe('made');
  });

  test('that does not come is ended, and holds up nothing meanwhile', async ({ user }) => {
    const app = user.start({ timeLimits: { mount: 4000 } });
    const server = await startWebDav(user);
    const { id } = await user.connect(app, server, { source: 'folder' });
    await server.hang();

    const mount = app.call('mount_profile', { id });
    await app.call('load_dashboard');
    expect(await isPending(mount)).toBe(true);
    await expect(mount).rejects.toThrow(/^Failed to start rclone mount: .*no mount after 4 s/);
    expect(user.rclone('mount')).toEqual([]);
  });

  test('keeps its reason when a second mount of its profile is started meanwhile', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const fields = { source: 'folder', options: '--timeout 2s --low-level-retries 1' };
    const profile = await user.connect(app, server, fields);
    await server.hang();

    const first = app.call('mount_profile', profile);
    await until('the first rclone', () => user.rclone('mount').length === 1);
    await app.call('save_profile', { profile: { ...profile, target: user.path('second') } });
    const second = app.call('mount_profile', profile);
    for (const mount of [first, second])
      await expect(mount).rejects.toThrow(/"Photos:folder".*\(rclone ended with exit code 1\)$/);
  });

  test('can be made again although a sandboxed program kept a copy of it', async ({ user }) => {
    const app = user.start();
    const profile = await user.mount(app, await startWebDav(user));
    const [program, ...args] = withOwnMounts('touch copied; exec sleep 600');
    user.spawn(program, args);
    await until('the copy', () => existsSync(user.path('copied')));

    await app.call('unmount_target', profile);
    expect((await app.act('mount_profile', profile)).message).toBe("Mounted 'Photos'.");
  });

  test('is ended where it was made, after its target was edited', async ({ user }) => {
    const app = user.start();
    const profile = await user.mount(app, await startWebDav(user));
    const second = user.path('second');
    await app.call('save_profile', { profile: { ...profile, target: second } });

    await expect(app.call('mount_profile', { id: profile.id })).rejects.toThrow(
      `Profile 'Photos' is still mounted at '${profile.target}'. Unmount it first.`,
    );
    const unmounted = await app.call('unmount_target', { target: second });
    expect(unmounted.focusProfileId).toBe(profile.id);
    expect(unmounted.action).toMatchObject({
      target: second,
      command: `fusermount3 -u '${profile.target}'`,
      message: 'Unmount completed.',
    });
    expect(user.mounts()).toEqual([]);
    expect((await app.act('mount_profile', { id: profile.id })).message).toBe("Mounted 'Photos'.");
    expect(user.mounts()).toEqual([second]);
  });

  test('that no profile owns is unmounted without a promise for its uploads', async ({ user }) => {
    const app = user.start();
    const target = user.folder('by hand');
    user.spawn('rclone', ['mount', user.folder('source'), target]);
    await until('the mount', () => user.mounts().length === 1);

    expect(await app.act('unmount_target', { target })).toMatchObject({
      success: true,
      message:
        'Unmount completed, but rclone could not be asked about uploads, and no profile belongs to this mount to send any that wait.',
      asksAttention: true,
    });
    expect(user.mounts()).toEqual([]);
  });

  test('stays while it is busy', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    writeFileSync(server.fileOf('open.txt'), 'x');
    const { target } = await user.mount(app, server);

    const file = await open(join(target, 'open.txt'));
    const report = await app.act('unmount_target', { target }).finally(() => file.close());
    expect(report).toMatchObject({ success: false, message: 'Unmount failed.' });
    expect(user.mounts()).toEqual([target]);
  });

  test('waits for a file that is still being written as it starts, and sends it once it is closed', async ({
    user,
  }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    const file = await open(join(target, lateFile.name), 'w');
    await file.write(lateFile.text);

    const unmount = app.act('unmount_target', { target });
    await sleep(1000);
    expect(await isPending(unmount)).toBe(true);
    await file.close();
    expect(await unmount).toMatchObject({ success: true, message: 'Unmount completed.' });
    await app.call('mount_profile', { id });
    await expectLateFileSent(server, target);
  });

  test("is never taken for another profile's, whose port or target it shares", async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const first = await user.mount(app, server);
    let id = await freeProfileId();
    for (let serial = 0; remoteControlPort(id) !== remoteControlPort(first.id); ++serial)
      id = `twin${serial}`;

    const twin = await user.connect(app, server, { id });
    await expect(app.call('mount_profile', { id })).rejects.toThrow(
      `Another program holds port ${remoteControlPort(id)} on 127.0.0.1,`,
    );

    await app.call('save_profile', { profile: { ...twin, target: first.target } });
    await expect(app.call('mount_profile', { id })).rejects.toThrow(/^Failed to start rclone mount: another/);
    await expect(app.call('refresh_remote_view', { id })).rejects.toThrow('Mount this profile before');

    // Nor is a mounted profile at home in another's mount, just because its target was edited to say so.
    const other = await user.mount(app, server);
    await app.call('save_profile', { profile: { ...first, target: other.target } });
    await expect(app.call('mount_profile', { id: first.id })).rejects.toThrow('Failed to start rclone mount');
  });

  test("whose login is not known is not taken for the profile's own", async ({ user }) => {
    const app = user.start();
    const { id, target } = await user.mount(app, await startWebDav(user));
    rmSync(join(user.configDir, `mount-velto-${id}.login`));
    for (const command of ['show_vfs_cache_status', 'refresh_remote_view', 'warm_remote_listing'])
      await expect(app.call(command, { id }), command).rejects.toThrow(
        'Mount this profile before using VFS cache controls.',
      );
    await expect(app.call('mount_profile', { id })).rejects.toThrow(
      `Failed to start rclone mount: another mount, or a dead one, is at '${target}'`,
    );
  });
});

describe.concurrent("another user's program on a profile's port", () => {
  const uploadsUnknown =
    "Unmount completed, but rclone could not be asked about uploads (no profile's rclone answers for this mount); " +
    'any that wait will be sent at the next mount.';

  test.for([
    {
      mount: "another program's mount at the target",
      make: async (user: User, app: Driver, server: Server) => {
        const profile = await user.connect(app, server);
        mkdirSync(profile.target, { recursive: true });
        user.spawn('rclone', ['mount', user.folder('elsewhere'), profile.target]);
        await until('the other mount', () => user.mounts().includes(profile.target));
        return profile;
      },
    },
    {
      mount: "the profile's own mount, whose rclone was killed",
      make: async (user: User, app: Driver, server: Server) => {
        const profile = await user.mount(app, server);
        process.kill(user.rclone('mount')[0].pid, 'SIGKILL');
        await until('rclone to end', () => user.rclone('mount').length === 0);
        return profile;
      },
    },
  ])('is sent no login and taken for no mount, over $mount', async ({ make }, { user }) => {
    const app = user.start();
    const profile = await make(user, app, await startWebDav(user));
    const { id, target } = profile;
    const remote = `${/^\[(.+)\]$/m.exec(user.readConfig('rclone.conf'))![1]}:`;
    const port = remoteControlPort(id);
    const stranger = await Stranger.start(user, port, remote);
    const answer = await fetch(`http://127.0.0.1:${port}/vfs/list`, { method: 'POST' });
    expect(await answer.json()).toEqual({ vfses: [remote] });

    for (const [command, refusal] of [
      ['show_vfs_cache_status', 'Mount this profile before using VFS cache controls.'],
      ['refresh_remote_view', 'Mount this profile before using VFS cache controls.'],
      ['warm_remote_listing', 'Mount this profile before using VFS cache controls.'],
      ['mount_profile', `Failed to start rclone mount: another mount, or a dead one, is at '${target}'`],
    ])
      await expect(app.call(command, { id }), command).rejects.toThrow(refusal);

    // Whether the profile may go is not the stranger's to say, and what is mounted there is not its mount to end.
    await app.call('delete_profile', { id }).catch(() => {});
    expect(user.mounts()).toEqual([target]);
    await app.call('save_profile', { profile });
    expect(await app.act('unmount_target', { target })).toMatchObject({
      success: true,
      message: uploadsUnknown,
    });
    expect(user.mounts()).toEqual([]);

    expect(stranger.requests).toEqual([{ method: 'vfs/list', authorized: false }]);
  });
});

describe.concurrent('a login caught by another user on the port that a quitting rclone frees', () => {
  test.for(['unmount_target', 'delete_profile'])(
    'is never sent, and at %s would open no other mount and no later one',
    async (command, { user }) => {
      const app = user.start();
      const server = await startWebDav(user);
      const quitting = await user.mount(app, server);
      const other = await user.mount(app, server);
      const loginOf = ({ id }: { id: string }) => JSON.parse(user.readConfig(`mount-velto-${id}.login`));
      const header = ({ user, password }: { user: string; password: string }) =>
        `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;
      const opens = async (login: string, { id }: { id: string }) =>
        (
          await fetch(`http://127.0.0.1:${remoteControlPort(id)}/config/dump`, {
            method: 'POST',
            headers: { authorization: login },
          })
        ).status === 200;
      // What the catcher could catch at best: the login that the quitting mount was started with.
      const quittingLogin = header(loginOf(quitting));
      expect(await opens(quittingLogin, quitting)).toBe(true);

      const catcher = Stranger.lieInWait(user, remoteControlPort(quitting.id), 'velto-x:');
      const ended = await app.act(
        command,
        command === 'delete_profile' ? { id: quitting.id } : { target: quitting.target },
      );
      expect(ended).toMatchObject({ success: true });
      await until('the catcher to take the port', () => catcher.isListening);
      // Whatever Velto does next, such as refreshing the dashboard, goes nowhere near the port.
      await app.call('load_dashboard');
      expect(catcher.requests.filter(({ authorized }) => authorized)).toEqual([]);
      await catcher.stop();
      expect(existsSync(join(user.configDir, `mount-velto-${quitting.id}.login`))).toBe(false);

      let later = quitting;
      if (command === 'delete_profile') later = await user.mount(app, server);
      else expect((await app.act('mount_profile', { id: quitting.id })).message).toBe("Mounted 'Photos'.");
      expect(user.mounts()).toContain(later.target);
      for (const mount of [other, later]) {
        expect(await opens(header(loginOf(mount)), mount)).toBe(true);
        expect(await opens(quittingLogin, mount)).toBe(false);
      }
    },
  );
});

describe.concurrent("another user's program that takes a profile's port as its rclone ends", () => {
  const remoteOf = (user: User) => `${/^\[(.+)\]$/m.exec(user.readConfig('rclone.conf'))![1]}:`;
  const loginsSentTo = (stranger: Stranger) => stranger.requests.filter(({ authorized }) => authorized);

  test('is sent no login and not believed by cache controls of a second process during an unmount', async ({
    user,
  }) => {
    const [app, second] = [user.start(), user.start()];
    const { id, target } = await user.mount(app, await startWebDav(user));
    const stranger = Stranger.lieInWait(user, remoteControlPort(id), remoteOf(user));

    const unmounted = app.act('unmount_target', { target });
    const reports: Report[] = [];
    // Until the stranger has held the port for a whole round.
    for (let rounds = 0; rounds < 2; rounds += stranger.isListening ? 1 : 0)
      for (const command of ['show_vfs_cache_status', 'refresh_remote_view', 'warm_remote_listing'])
        await second.act(command, { id }).then(
          (report) => reports.push(report),
          (refusal: Error) =>
            expect(refusal.message).toBe('Mount this profile before using VFS cache controls.'),
        );
    expect(await unmounted).toMatchObject({ success: true, message: 'Unmount completed.' });
    expect(loginsSentTo(stranger)).toEqual([]);
    for (const { stdout } of reports) expect(stdout).not.toContain(String(Stranger.figure));
  });

  test.for(['show_vfs_cache_status', 'refresh_remote_view', 'unmount_target', 'delete_profile'])(
    'is sent no login and not believed when rclone dies just as a program that %s starts asks it',
    async (command, { user }) => {
      // Where Velto asks through a program such as `rclone rc`, rclone dies as that starts, and the stranger takes the
      // port before the program connects.
      const rclone = spawnSync('sh', ['-c', 'command -v rclone'], { encoding: 'utf8' }).stdout.trim();
      const [dies, taken] = [user.path('rc-dies'), user.path('rc-taken')];
      user.script(
        'rclone',
        `if [ "$1" = rc ] && [ -e '${dies}' ]; then
           kill -9 "$(cat '${dies}')"; rm '${dies}'
           until [ -e '${taken}' ]; do sleep 0.01; done
         fi
         exec '${rclone}' "$@"`,
      );
      const app = user.start();
      const { id, target } = await user.mount(app, await startWebDav(user));
      const stranger = Stranger.lieInWait(user, remoteControlPort(id), remoteOf(user));
      user.write('rc-dies', String(user.rclone('mount')[0].pid));

      const answer = app.call(command, command === 'unmount_target' ? { target } : { id }).catch(String);
      await until('rclone to die or the answer', async () => !existsSync(dies) || !(await isPending(answer)));
      if (!existsSync(dies)) {
        await until('the stranger to take the port', () => stranger.isListening);
        user.write('rc-taken', '');
      }
      expect(JSON.stringify(await answer)).not.toContain(String(Stranger.figure));
      expect(loginsSentTo(stranger)).toEqual([]);
    },
  );

  test.for(['unmount_target', 'delete_profile'])(
    'is sent no login and not believed when rclone dies while %s waits for an upload',
    async (command, { user }) => {
      const app = user.start({ timeLimits: { uploads: 20_000 } });
      const server = await startWebDav(user);
      const { id, target } = await user.mount(app, server);
      expect(readdirSync(target)).toEqual([]);
      await server.hang();
      await writeFile(join(target, 'late.txt'), 'worth keeping');
      const stranger = Stranger.lieInWait(user, remoteControlPort(id), remoteOf(user));

      const ended = app.call(command, command === 'delete_profile' ? { id } : { target });
      await sleep(1000);
      expect(await isPending(ended)).toBe(true);
      for (const { pid } of user.rclone('mount')) process.kill(pid, 'SIGKILL');
      await until('the stranger to take the port', () => stranger.isListening);

      if (command === 'delete_profile') {
        await expect(ended).rejects.toThrow(
          /^Profile 'Photos' was not deleted: rclone could not be asked about its uploads \(.+\), so its mount stays\.$/,
        );
        expect((await app.call('load_dashboard')).profiles.map((kept) => kept.id)).toEqual([id]);
      } else {
        // Its records in the cache still say what it had to send.
        expect((await ended).action).toMatchObject({
          success: true,
          message: uploadLeft,
          asksAttention: true,
        });
      }
      expect(loginsSentTo(stranger)).toEqual([]);
      server.resume();
    },
  );
});

describe.concurrent('a new mount of a profile beside its unmount', () => {
  test.for(['the same process', 'another process'])(
    'in %s is not ended by the unmount',
    async (where, { user }) => {
      const app = user.start();
      const server = await startWebDav(user);
      writeFileSync(server.fileOf('a.txt'), 'abc');
      const profile = await user.mount(app, server);
      const moved = { ...profile, target: user.path('moved') };
      await app.call('save_profile', { profile: moved });
      const mounter = where === 'the same process' ? app : user.start();

      // The new mount comes up as soon as the old one has let go of the port, while the unmount still watches it.
      const unmounted = app.act('unmount_target', { target: profile.target });
      let mounted = '';
      await until('the new mount', async () => {
        mounted = await mounter.act('mount_profile', { id: profile.id }).then(
          ({ message }) => message,
          ({ message }: Error) => message,
        );
        return mounted === "Mounted 'Photos'.";
      });
      expect(await unmounted).toMatchObject({ success: true, message: 'Unmount completed.' });
      await sleep(500);
      expect(user.mounts()).toEqual([moved.target]);
      expect(await readFile(join(moved.target, 'a.txt'), 'utf8')).toBe('abc');
    },
  );
});

describe.concurrent('nothing is lost when', () => {
  test('rclone is killed under a mount', async ({ user }) => {
    const app = user.start();
    const { id, target } = await user.mount(app, await startWebDav(user));
    const killedLogin = user.readConfig(`mount-velto-${id}.login`);
    process.kill(user.rclone('mount')[0].pid, 'SIGKILL');
    await until('rclone to end', () => user.rclone('mount').length === 0);

    const refreshed = await app.act('refresh_remote_view', { id });
    expect(refreshed).toMatchObject({ success: false, message: "Remote view refresh failed for 'Photos'." });
    await expect(app.call('mount_profile', { id })).rejects.toThrow('unmount it first');
    expect(await app.act('unmount_target', { target })).toMatchObject({
      success: true,
      message:
        "Unmount completed, but rclone could not be asked about uploads (no profile's rclone answers for this mount); " +
        'any that wait will be sent at the next mount.',
    });
    expect((await app.act('mount_profile', { id })).message).toBe("Mounted 'Photos'.");
    // Anyone could have caught the login of the rclone that died on the port that it freed.
    expect(user.readConfig(`mount-velto-${id}.login`)).not.toBe(killedLogin);
  });

  test('the server hangs', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    writeFileSync(server.fileOf('a.txt'), 'abc');
    const profile = await user.mount(app, server, { keepLocalPaths: 'a.txt' });
    const { id, target } = profile;

    await server.hang();
    const prefetch = app.act('prefetch_pinned_files', { id });
    symlinkSync(join(target, 'below'), user.path('link'));
    const inside = await user.draft({ target: user.path('link/inside'), adaptiveControlEnabled: true });
    await app.call('save_profile', { profile: inside });
    await app.call('save_profile', { profile: { ...profile, adaptiveControlEnabled: true } });
    if (!(await isPending(prefetch))) expect(await prefetch.catch(String)).toBe('still pending');
    server.resume();
    expect(await prefetch).toMatchObject({ success: true });

    await server.hang();
    await app.call('save_profile', { profile });
    await app.call('warm_remote_listing', { id });
    expect(await app.act('unmount_target', { target })).toMatchObject({ success: true });
    server.resume();
    expect((await app.act('mount_profile', { id })).message).toBe("Mounted 'Photos'.");
  });

  test('the target is edited while a mount waits behind an unmount', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const profile = await user.mount(app, server);
    const [second, third] = [user.path('second'), user.path('third')];
    await writeFile(join(profile.target, 'note.txt'), 'hello');

    await app.call('save_profile', { profile: { ...profile, target: second } });
    await app.call('unmount_target', { target: profile.target });
    expect(readFileSync(server.fileOf('note.txt'), 'utf8')).toBe('hello');

    await app.call('mount_profile', profile);
    await writeFile(join(second, 'more.txt'), 'keeps the unmount waiting');
    await Promise.all([
      app.call('unmount_target', { target: second }),
      app.call('mount_profile', profile),
      app.call('save_profile', { profile: { ...profile, target: third } }),
    ]);
    expect(user.mounts()).toEqual([third]);
  });

  test('the application is killed while a mount is coming up', async ({ user }) => {
    const first = user.start();
    const server = await startWebDav(user);
    const profile = await user.mount(first, server, { source: 'folder', options: '-vv' });
    await first.call('unmount_target', profile);
    const target = user.path('elsewhere');
    await first.call('save_profile', { profile: { ...profile, target } });

    await server.hang();
    first.call('mount_profile', profile).catch(() => {});
    await until('rclone', () => user.rclone('mount').some(({ commandLine }) => commandLine.includes(target)));
    first.process.kill('SIGKILL');
    server.resume();
    await until('the mount', () => user.mounts().length === 1);

    const next = user.start();
    expect((await next.act('mount_profile', profile)).message).toContain('already available');
    const { password } = JSON.parse(user.readConfig(`mount-velto-${profile.id}.login`));
    await next.call('unmount_target', { target });
    expect(user.readConfig(`mount-velto-${profile.id}.log`).includes(password)).toBe(false);
  });

  test('a file is written while the server hangs', async ({ user }) => {
    const app = user.start({ timeLimits: { uploads: 4000 } });
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    expect(readdirSync(target)).toEqual([]);
    await server.hang();
    await writeFile(join(target, lateFile.name), lateFile.text);

    const unmount = app.act('unmount_target', { target });
    await app.call('load_dashboard');
    expect(await isPending(unmount)).toBe(true);
    expect(await unmount).toMatchObject({
      success: true,
      stderr: '',
      message: uploadLeft,
      asksAttention: true,
    });

    // An rclone that is still ending could send the upload itself, should the server come back meanwhile, and a
    // request that it sent during the hang waits in the server's queue, which a server that goes on would still take.
    // Neither outlives its process, so the upload that arrives can only be the next mount's.
    for (const { pid } of user.rclone('mount')) process.kill(pid, 'SIGKILL');
    await until('the old rclone to end', () => user.rclone('mount').length === 0);
    await server.stop();
    await server.start();
    expect(existsSync(server.fileOf(lateFile.name))).toBe(false);
    await app.call('mount_profile', { id });
    await expectLateFileSent(server, target);
  });

  test('a mounted profile is deleted right after a write', async ({ user }) => {
    const app = user.start({ timeLimits: { uploads: 10_000 } });
    const server = await startWebDav(user);
    const profile = await user.mount(app, server);
    const { id, target } = profile;
    // A kind that it had before has left a remote of its own.
    await app.call('save_profile', { profile: { ...profile, kind: 's3', s3Bucket: 'media' } });
    await app.call('connect_s3', { profile: { ...profile, kind: 's3', s3Bucket: 'media' } });
    await app.call('save_profile', { profile });
    expect(user.readConfig('rclone.conf')).toContain(`[tessaro-${id}]`);

    expect(readdirSync(target)).toEqual([]);
    await server.hang();
    await writeFile(join(target, 'kept.txt'), 'still here');
    await expect(app.call('delete_profile', { id })).rejects.toThrow(
      "Profile 'Photos' was not deleted: 1 upload(s) are still waiting, so its mount stays to send them.",
    );
    expect(user.mounts()).toEqual([target]);
    expect((await app.call('load_dashboard')).profiles.map((kept) => kept.id)).toEqual([id]);

    server.resume();
    await writeFile(join(target, 'more.txt'), 'and this');
    expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
    expect(readFileSync(server.fileOf('kept.txt'), 'utf8')).toBe('still here');
    expect(readFileSync(server.fileOf('more.txt'), 'utf8')).toBe('and this');
    expect(user.mounts()).toEqual([]);
    expect(user.readConfig('rclone.conf')).not.toContain(id);
  });

  test.for([
    { signal: 'SIGKILL', comeRight: (target: string) => spawnSync('fusermount3', ['-u', target]) },
    { signal: 'SIGSTOP', comeRight: (_: string, pid: number) => process.kill(pid, 'SIGCONT') },
  ] as const)('a profile is deleted whose rclone got $signal', async ({ signal, comeRight }, { user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    const [rclone] = user.rclone('mount');
    if (signal === 'SIGSTOP') await stopProcess(rclone.pid);
    else process.kill(rclone.pid, signal);

    const deleted = app.call('delete_profile', { id });
    const refused = expect(deleted).rejects.toThrow(
      `Profile 'Photos' was not deleted: its mount at '${target}' does not answer. Unmount it first.`,
    );
    await app.call('load_dashboard');
    if (signal === 'SIGSTOP') expect(await isPending(deleted)).toBe(true);
    await refused;
    expect(user.mounts()).toEqual([target]);
    expect((await app.call('load_dashboard')).profiles.map((kept) => kept.id)).toEqual([id]);
    expect(user.readConfig('rclone.conf')).toContain(id);

    comeRight(target, rclone.pid);
    expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
    expect(user.mounts()).toEqual([]);
    expect(user.readConfig('rclone.conf')).not.toContain(id);
  });

  test('a profile is deleted whose uploads an earlier unmount left in the cache', async ({ user }) => {
    const app = user.start({ timeLimits: { uploads: 2000 } });
    const server = await startWebDav(user);
    const { id, target } = await user.mount(app, server);
    expect(readdirSync(target)).toEqual([]);
    await leaveLateFile(app, server, target);

    await expect(app.call('delete_profile', { id })).rejects.toThrow(
      `Profile 'Photos' was not deleted: 1 upload(s) to its velto storage wait in rclone's cache '${user.path('.cache/rclone')}'. Mount the profile once so that they are sent.`,
    );
    expect(user.readConfig('rclone.conf')).toContain(id);
    await app.call('mount_profile', { id });
    await expectLateFileSent(server, target);
    expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
    expect(user.mounts()).toEqual([]);
  });

  test.for([
    'padded over 1 MiB',
    'a link to it',
    "the remote's folder, a link to it",
    'its note grown too long',
  ])(
    'a delete counts what cannot be read where a record of an upload should be as an upload that waits: %s',
    async (spoil, { user }) => {
      const app = user.start({ timeLimits: { uploads: 2000 } });
      const server = await startWebDav(user);
      const cache = user.path('own-cache');
      const profile = await user.mount(app, server, { options: `--cache-dir ${cache}` });
      const { id, target } = profile;
      await server.stop();
      await writeFile(join(target, 'late.txt'), 'worth keeping');
      expect((await app.act('unmount_target', { target })).message).toMatch(
        /1 upload\(s\) are still waiting/,
      );
      await server.start();

      const folder = join(cache, `vfsMeta/velto-${id}`);
      const record = join(folder, 'late.txt');
      const note = join(user.configDir, `mount-velto-${id}.cache`);
      const moved = user.path('elsewhere');
      const isLink = 'it is a link, or another kind of file than rclone makes there';
      // rclone reads each of these as it is, and sends the upload; what Velto cannot read is left for the user.
      const spoils: Record<string, () => readonly [string, string, () => void]> = {
        'padded over 1 MiB': () => {
          writeFileSync(record, readFileSync(record, 'utf8').replace(/}\s*$/, `${' '.repeat(1 << 20)}}`));
          return [record, 'the file is longer than 1048576 bytes', () => {}] as const;
        },
        'a link to it': () => {
          renameSync(record, moved);
          symlinkSync(moved, record);
          return [record, isLink, () => rmSync(record)] as const;
        },
        "the remote's folder, a link to it": () => {
          renameSync(folder, moved);
          symlinkSync(moved, folder);
          // rclone may have put a folder of its own in the link's place by the time that the upload is sent.
          return [folder, isLink, () => lstatSync(folder).isSymbolicLink() && rmSync(folder)] as const;
        },
        // Only the note tells where the uploads wait, once the profile's mount keeps its cache elsewhere.
        'its note grown too long': () => {
          appendFileSync(note, '\n'.repeat(1 << 20));
          return [note, 'the file is longer than 1048576 bytes', () => rmSync(note)] as const;
        },
      };
      const [spoilt, reason, mend] = spoils[spoil]();
      if (spoilt === note) await app.call('save_profile', { profile: { ...profile, options: '' } });

      const sentence =
        spoilt === note
          ? `Profile 'Photos' was not deleted: '${note}', which notes the folders where its mounts kept rclone's cache, cannot be read (${reason}), so uploads may wait in any of them. Make sure that none wait there, then remove that note by hand and delete the profile again.`
          : `Profile 'Photos' was not deleted: '${spoilt}' in rclone's cache cannot be read (${reason}), so it may be an upload that waits. Mount the profile once so that rclone sends what waits; if nothing there is still to be sent, remove it by hand and delete the profile again.`;
      await expect(app.call('delete_profile', { id })).rejects.toThrow(sentence);
      expect(user.readConfig('rclone.conf')).toContain(id);

      await app.call('save_profile', { profile });
      await app.call('mount_profile', { id });
      const onServer = () => readFile(server.fileOf('late.txt'), 'utf8').catch(() => '');
      await until('the upload', async () => (await onServer()) === 'worth keeping');
      // An unmount waits for what its rclone has still to send, and so counts its own records too.
      const unmounted =
        spoil === 'a link to it'
          ? `Unmount completed, but rclone could not be asked about uploads ('${record}' in its cache cannot be read (${reason})); any that wait will be sent at the next mount.`
          : 'Unmount completed.';
      expect((await app.act('unmount_target', { target })).message).toBe(unmounted);
      mend();
      expect(await app.act('delete_profile', { id })).toMatchObject({ message: `Deleted profile '${id}'.` });
      expect(user.readConfig('rclone.conf')).not.toContain(id);
    },
  );

  test('a profile is deleted whose mount cannot be ended', async ({ user }) => {
    const app = user.start();
    const server = await startWebDav(user);
    writeFileSync(server.fileOf('open.txt'), 'x');
    const { id, target } = await user.mount(app, server);

    const file = await open(join(target, 'open.txt'));
    const deleted = app.call('delete_profile', { id }).finally(() => file.close());
    await expect(deleted).rejects.toThrow(
      /^Profile 'Photos' was not deleted: its mount could not be ended: .+busy/,
    );
    expect(user.mounts()).toEqual([target]);
    expect(user.readConfig('rclone.conf')).toContain(id);
  });
});

describe.concurrent('a delete and a mount of one profile', () => {
  test('sent at once to one process, while another program holds the profiles, leave no mount', async ({
    user,
  }) => {
    const app = user.start();
    const { id } = await user.connect(app, await startWebDav(user));
    await holdLock(user, join(user.configDir, 'profiles.lock'), 3);

    const [deleted, mounted] = await Promise.allSettled([
      app.act('delete_profile', { id }),
      app.act('mount_profile', { id }),
    ]);
    expect(deleted).toMatchObject({ value: { message: `Deleted profile '${id}'.` } });
    expect(mounted).toMatchObject({ reason: { message: `Profile '${id}' was not found.` } });
    expect(user.mounts()).toEqual([]);
    expect(user.rclone('mount')).toEqual([]);
  });

  test('in two processes, a delete sent while a mount comes up ends that mount, and leaves no mount without its profile', async ({
    user,
  }) => {
    const [mounter, deleter] = [user.start(), user.start()];
    const server = await startWebDav(user);
    const { id } = await user.connect(mounter, server);

    // While the server hangs, the mount cannot come up, and holds its lock.
    await server.hang();
    const mounted = mounter.act('mount_profile', { id });
    await until('the mount to be under way', () => isLocked(join(user.configDir, `mount-velto-${id}.lock`)));
    const deleted = deleter.act('delete_profile', { id });
    const outcomes = Promise.allSettled([mounted, deleted]);
    await sleep(1000);
    expect(await isPending(mounted)).toBe(true);
    expect(await isPending(deleted)).toBe(true);
    server.resume();

    const [mount, deletion] = await outcomes;
    expect(mount).toMatchObject({ value: { message: "Mounted 'Photos'." } });
    expect(deletion).toMatchObject({ value: { message: `Deleted profile '${id}'.` } });
    expect(storedIds(user)).toEqual([]);
    expect(user.mounts()).toEqual([]);
    await until('rclone to end', () => user.rclone('mount').length === 0);
    expect(user.readConfig('rclone.conf')).not.toContain(id);
  });

  test.for([
    ['mounted', 'save_profile'],
    ['not mounted', 'save_profile'],
    ['mounted', 'connect_velto'],
  ])(
    'a delete and then a change of an edited target, sent at once to one process, change it in that order: %s, %s',
    async ([state, command], { user }) => {
      const app = user.start();
      const server = await startWebDav(user);
      const profile = state === 'mounted' ? await user.mount(app, server) : await user.connect(app, server);
      const edited = { ...profile, target: user.path('second') };
      const [deleted, changed] = await Promise.all([
        app.act('delete_profile', { id: profile.id }),
        app.act(command, { profile: edited }),
      ]);
      expect(deleted.message).toBe(`Deleted profile '${profile.id}'.`);
      expect(changed.success).toBe(true);
      expect(JSON.parse(user.readConfig('profiles.json'))).toMatchObject([
        { id: profile.id, target: edited.target },
      ]);
      // A remote that was made after the delete stays.
      expect(user.readConfig('rclone.conf').includes(`[velto-${profile.id}]`)).toBe(
        command === 'connect_velto',
      );
      expect(user.mounts()).toEqual([]);
    },
  );

  test('sent at once with a save of an edited target and an unmount, all answer, and leave no mount', async ({
    user,
  }) => {
    const app = user.start();
    const profile = await user.mount(app, await startWebDav(user));
    const [, deleted, mounted] = await Promise.allSettled([
      app.act('save_profile', { profile: { ...profile, target: user.path('second') } }),
      app.act('delete_profile', { id: profile.id }),
      app.act('mount_profile', { id: profile.id }),
      app.act('unmount_target', { target: profile.target }),
    ]);
    expect(deleted).toMatchObject({ value: { message: `Deleted profile '${profile.id}'.` } });
    expect(mounted).toMatchObject({ reason: { message: `Profile '${profile.id}' was not found.` } });
    expect(user.mounts()).toEqual([]);
    expect(storedIds(user)).toEqual([]);
  });

  test('that another program is mounting is refused a delete, and a mount too, with a sentence', async ({
    user,
  }) => {
    const app = user.start({ timeLimits: { lock: 500 } });
    const { id } = await user.connect(app, await startWebDav(user));
    const lockPath = join(user.configDir, `mount-velto-${id}.lock`);
    const { release } = await holdLock(user, lockPath);

    await expect(app.call('delete_profile', { id })).rejects.toThrow(
      "Profile 'Photos' was not deleted: another program is mounting or deleting it; try again in a moment.",
    );
    await expect(app.call('mount_profile', { id })).rejects.toThrow(
      `'${lockPath}' is held by another program; try again in a moment.`,
    );
    expect(storedIds(user)).toEqual([id]);
    expect(user.mounts()).toEqual([]);

    release();
    await until('the lock to be let go', () => !isLocked(lockPath));
    expect((await app.act('mount_profile', { id })).message).toBe("Mounted 'Photos'.");
    expect((await app.act('delete_profile', { id })).message).toBe(`Deleted profile '${id}'.`);
    expect(user.mounts()).toEqual([]);
    expect(readdirSync(user.configDir)).not.toContain(`mount-velto-${id}.lock`);
  });
});

describe.concurrent('a file that an unmount left in the cache', () => {
  const senders = (user: User) => user.rclone('serve').filter(({ commandLine }) => commandLine[2] === 'http');

  test.for([
    { name: 'the Velto adapter', start: startWebDav, options: '' },
    { name: 'S3', start: startS3, options: '' },
    // rclone serves with none of these.
    {
      name: 'options that only a mount takes',
      start: startWebDav,
      options: '--allow-non-empty --volname x -vv',
    },
  ])('reads back whole through the next mount, with $name', async ({ start, options }, { user }) => {
    const app = user.start({ timeLimits: { uploads: 3000 } });
    const server = await start(user);
    const { id, target } = await user.mount(app, server, { options });
    await leaveLateFile(app, server, target);

    expect(await app.act('mount_profile', { id })).toMatchObject({ message: "Mounted 'Photos'." });
    await expectLateFileSent(server, target);
    expect(senders(user)).toEqual([]);
    // What rclone keeps of it is whole too, for the next mount and for a program that saves it again.
    await app.call('unmount_target', { target });
    await app.call('mount_profile', { id });
    expect(await readFile(join(target, lateFile.name), 'utf8')).toBe(lateFile.text);
  });

  test.for([
    { how: 'is down', fail: async () => {}, comeBack: (server: Server) => server.start() },
    // rclone is then ended while it waits for the storage. A request that it left with the hanging server is not
    // taken up by the one that comes back.
    {
      how: 'hangs',
      fail: (server: Server) => server.start().then(() => server.hang()),
      comeBack: (server: Server) => server.stop().then(() => server.start()),
    },
  ])(
    'is said to wait while the storage $how, and is sent once it is back',
    async ({ fail, comeBack }, { user }) => {
      const app = user.start({ timeLimits: { uploads: 3000 } });
      const server = await startWebDav(user);
      const { id, target } = await user.mount(app, server);
      await leaveLateFile(app, server, target, { serverComesBack: false });
      await fail(server);

      const cache = user.path('.cache/rclone');
      await expect(app.call('mount_profile', { id })).rejects.toThrow(
        new RegExp(
          `^Failed to start rclone mount: 1 upload\\(s\\) left in rclone's cache '${cache}' were not sent within 3 s ` +
            `\\(.+\\); they stay there, and a mount would show them empty, so mount again once ` +
            `the storage answers$`,
        ),
      );
      expect(user.mounts()).toEqual([]);
      expect(senders(user)).toEqual([]);
      // They still count as waiting.
      await expect(app.call('delete_profile', { id })).rejects.toThrow(
        /1 upload\(s\) to its velto storage wait/,
      );

      await comeBack(server);
      expect(await app.act('mount_profile', { id })).toMatchObject({ message: "Mounted 'Photos'." });
      await expectLateFileSent(server, target);
    },
  );
});
