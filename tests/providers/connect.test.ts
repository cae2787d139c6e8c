import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { isPending, test } from '../support/fixtures';
import { OAuthProvider } from '../support/oauth';
import { until } from '../support/sandbox';

const keys = { kind: 's3', s3Bucket: 'b', s3AccessKeyId: 'AKIA', s3SecretAccessKey: '-first secret' };

describe('a connect with keys', () => {
  test('stores the secret for its owner only, and shows it nowhere', async ({ user }) => {
    const profile = await user.draft({ ...keys, id: 'Team Share', s3Region: 'eu-west-1' });
    const { action, profiles } = await user.start().call('connect_s3', { profile });

    expect(action).toMatchObject({ kind: 's3', success: true, message: "S3 connected for 'Photos'." });
    expect(action!.command).toBe(
      "rclone 'config' 'create' 'tessaro-team-share' 's3' 'provider' 'AWS' 'region' 'eu-west-1' 'env_auth' 'false' " +
        `'access_key_id' 'AKIA' 'secret_access_key=[redacted]' '--config' '${user.configDir}/rclone.conf'`,
    );
    expect(action!.stdout).toContain('secret_access_key = [redacted]');
    expect(profiles[0].s3Connected).toBe(true);
    expect(user.readConfig('rclone.conf')).toContain('secret_access_key = -first secret');

    const modes = ['.', 'profiles.json', 'rclone.conf'].map((name) =>
      (statSync(join(user.configDir, name)).mode & 0o777).toString(8),
    );
    expect(modes).toEqual(['700', '600', '600']);
  });

  test('clears what the user took out, and replaces a remote of another kind', async ({ user }) => {
    const app = user.start();
    const profile = await user.draft({ ...keys, s3Endpoint: 'http://old.example' });
    await app.call('connect_s3', { profile });

    const update = await app.act('connect_s3', {
      profile: { ...profile, s3Endpoint: '', s3AwsProfile: 'work' },
    });
    expect(update.command).toContain("'update'");
    expect(user.readConfig('rclone.conf')).toContain('profile = work');
    expect(user.readConfig('rclone.conf')).not.toMatch(/old\.example|AKIA|first secret/);

    const sftpHost = `--log-file=${user.path('injected')}`;
    await app.call('connect_sftp', { profile: { ...profile, kind: 'sftp', sftpHost } });
    expect(user.readConfig('rclone.conf').trim()).toBe(
      `[tessaro-${profile.id}]\ntype = sftp\nhost = ${sftpHost}`,
    );
    expect(existsSync(user.path('injected'))).toBe(false);
  });

  test("masks a password in the adapter's address", async ({ user }) => {
    const profile = await user.draft({ veltoAdapterUrl: 'http://me:HUSH@127.0.0.1:18780/a:b@c' });
    const { command, stdout } = await user.start().act('connect_velto', { profile });
    for (const text of [command, stdout])
      expect(text).toContain('http://me:[redacted]@127.0.0.1:18780/a:b@c');
  });

  test('shows a value as it is passed, however much it looks like a secret', async ({ user }) => {
    const profile = await user.draft({ kind: 'sftp', sftpHost: 'h', sftpUser: 'token = x' });
    const { command, stdout } = await user.start().act('connect_sftp', { profile });
    expect(command).toContain("'user' 'token = x'");
    expect(stdout).toContain('user = token = x');
  });

  test('leaves an encrypted rclone.conf as it is', async ({ user }) => {
    const encrypted =
      '# Encrypted rclone configuration File\n\nRCLONE_ENCRYPT_V0:\nx5L5LWbsNlzI9wkEryhadaQ\n';
    user.write('.config/com.harnix.velto.desktop/rclone.conf', encrypted);
    await expect(user.start().call('connect_s3', { profile: await user.draft(keys) })).rejects.toThrow(
      `Failed to write '${user.configDir}/rclone.conf': it is encrypted, and Velto can only add to an unencrypted one`,
    );
    expect(user.readConfig('rclone.conf')).toBe(encrypted);
  });

  test('saves the profile even when rclone is missing', async ({ user }) => {
    const app = user.start({ env: { PATH: '/nowhere' } });
    await expect(app.call('connect_s3', { profile: await user.draft(keys) })).rejects.toThrow(
      /^Failed to execute 'rclone': .+ including: \/nowhere$/,
    );
    expect((await app.call('load_dashboard')).profiles).toMatchObject([{ s3Connected: false }]);
  });
});

describe('a value in rclone.conf', () => {
  test('that rclone cannot keep once it has saved the file is refused, and any other comes back whole', async ({
    user,
  }) => {
    const app = user.start();
    const dump = () =>
      JSON.parse(
        spawnSync('rclone', ['config', 'dump', '--config', `${user.configDir}/rclone.conf`], {
          encoding: 'utf8',
        }).stdout,
      );
    const other = await user.draft({ ...keys, id: 'other' });
    await app.call('connect_s3', { profile: other });
    const before = user.readConfig('rclone.conf');

    for (const [kind, key, field, value] of [
      ['s3', 's3SecretAccessKey', 'S3 secret access key', '"""S3SECRET'],
      ['s3', 's3SecretAccessKey', 'S3 secret access key', 'with`backtick'],
      ['s3', 's3Endpoint', 'S3 endpoint', '"""http://x.example'],
      ['sftp', 'sftpHost', 'SFTP host', '"""host.example'],
      ['sftp', 'sftpUser', 'SFTP user', '`me`'],
    ]) {
      const profile = await user.draft({ ...keys, kind, sftpHost: 'h', [key]: value });
      await expect(app.call(`connect_${kind}`, { profile })).rejects.toThrow(
        `The field '${field}' holds quotes or backticks that rclone reads, but cannot keep as they are when it next saves the file.`,
      );
    }
    expect(user.readConfig('rclone.conf')).toBe(before);

    // Two saves, by rclone alone, write each of these so that it reads back the same.
    const profile = await user.draft(keys);
    for (const value of ['"""ab', '"""a"', '"quoted"', 'a"b`c', '`"x', '#a ;b', 'x"""y']) {
      const { action } = await app.call('connect_s3', { profile: { ...profile, s3SecretAccessKey: value } });
      expect(action).toMatchObject({ success: true });
      await app.call('connect_s3', { profile: other });
      expect(dump()[`tessaro-${profile.id}`].secret_access_key).toBe(value);
    }
  });

  test.for([
    { step: 'an update', fails: 'config update', connected: { s3Connected: true } },
    { step: 'a change of kind', fails: 'config create', connected: { sftpConnected: false } },
    { step: 'a new remote', fails: 'config update', connected: { s3Connected: false } },
    { step: 'the read-back', fails: 'config dump', connected: { s3Connected: true } },
  ])('leaves rclone.conf as it was when $step fails', async ({ step, fails, connected }, { user }) => {
    const real = spawnSync('sh', ['-c', 'command -v rclone'], { encoding: 'utf8' }).stdout.trim();
    // rclone does its work, and then fails, once the test asks for it.
    user.script(
      'rclone',
      `if [ -e "$HOME/fail" ] && [ "$1 $2" = '${fails}' ]; then '${real}' "$@"; echo refused >&2; exit 1; fi\n` +
        `exec '${real}' "$@"`,
    );
    const app = user.start();
    const other = await user.draft({ ...keys, id: 'other', s3SecretAccessKey: 'OTHER-SECRET' });
    const profile = await user.draft({ ...keys, s3Endpoint: 'http://old.example' });
    await app.call('connect_s3', { profile: other });
    if (step !== 'a new remote') await app.call('connect_s3', { profile });
    const before = user.readConfig('rclone.conf');

    user.write('fail', '');
    const changed =
      step === 'a change of kind'
        ? { ...profile, kind: 'sftp', sftpHost: 'h' }
        : { ...profile, s3SecretAccessKey: 'NEW-SECRET', s3Endpoint: 'http://new.example' };
    const { action, profiles } = await app.call(`connect_${changed.kind}`, { profile: changed });
    expect(action).toMatchObject({ success: false, stderr: expect.stringContaining('refused') });
    expect(action!.message).toMatch(/remote setup failed for 'Photos'\.$/);
    expect(user.readConfig('rclone.conf')).toBe(before);
    expect(profiles.find(({ id }) => id === profile.id)).toMatchObject(connected);
    expect(readdirSync(user.configDir).filter((name) => name.startsWith('rclone'))).toEqual(['rclone.conf']);
  });

  test('is never taken from a file that was moved aside longer ago than a save takes', async ({ user }) => {
    const app = user.start({ timeLimits: { configSave: 100 } });
    const deleted = 'velto-deleted';
    user.write(
      '.config/com.harnix.velto.desktop/rclone.conf.old',
      `[${deleted}]\ntype = webdav\nurl = http://me:OLD-PASSWORD@127.0.0.1:1\n`,
    );
    await new Promise((resolve) => setTimeout(resolve, 300));

    const { action, profiles } = await app.call('connect_s3', { profile: await user.draft(keys) });
    expect(action).toMatchObject({ success: true });
    expect(profiles).toMatchObject([{ s3Connected: true }]);
    expect(user.readConfig('rclone.conf')).not.toMatch(/deleted|OLD-PASSWORD/);
    expect(user.readConfig('rclone.conf.old')).toContain('OLD-PASSWORD');
  });
});

describe("a connect's copy of rclone.conf", () => {
  const realRclone = () => spawnSync('sh', ['-c', 'command -v rclone'], { encoding: 'utf8' }).stdout.trim();
  const dump = (config: string) =>
    JSON.parse(spawnSync(realRclone(), ['config', 'dump', '--config', config], { encoding: 'utf8' }).stdout);

  test('gives the file only its own remote, and keeps what rclone wrote meanwhile as it wrote it', async ({
    user,
  }) => {
    const config = `${user.configDir}/rclone.conf`;
    // While the connect's rclone changes the copy, a mount's rclone renews the token of another remote, as the real
    // rclone saves it; the file is then kept as it was right after that save.
    user.script(
      'rclone',
      `for last; do :; done
      if [ "$1 $2" = 'config update' ] && [ "$last" = '${config}.change' ] && [ -e "$HOME/round" ]; then
        round=$(cat "$HOME/round")
        '${realRclone()}' config update tessaro-neighbour token "{\\"refresh_token\\":\\"RENEWED-$round\\"}" \\
          --config '${config}' >/dev/null || exit 9
        cp '${config}' "$HOME/renewed-$round"
      fi
      exec '${realRclone()}' "$@"`,
    );
    const app = user.start();
    await app.call('connect_s3', { profile: await user.draft({ ...keys, id: 'neighbour' }) });
    const profile = await user.draft(keys);
    const ours = `[tessaro-${profile.id}]`;
    const before = (text: string) => (text.includes(ours) ? text.slice(0, text.indexOf(ours)) : text);

    for (const round of [1, 2, 3]) {
      user.write('round', `${round}`);
      const secret = `SECRET-${round}`;
      const { action } = await app.call('connect_s3', { profile: { ...profile, s3SecretAccessKey: secret } });
      expect(action).toMatchObject({ success: true });

      // The neighbour comes first, and all that comes before the connect's own remote is as rclone left it.
      const renewed = readFileSync(user.path(`renewed-${round}`), 'utf8');
      expect(renewed).toContain(`RENEWED-${round}`);
      expect(before(user.readConfig('rclone.conf'))).toBe(before(renewed));
      expect(dump(config)[`tessaro-${profile.id}`]).toMatchObject({ type: 's3', secret_access_key: secret });
    }
  });

  test('loses nothing that rclone writes to another remote while connects run beside it', async ({
    user,
  }) => {
    const config = `${user.configDir}/rclone.conf`;
    const app = user.start();
    await app.call('connect_s3', { profile: await user.draft({ ...keys, id: 'neighbour' }) });
    // As a mount's rclone saves a renewed token, each time under a key of its own, so that any that is lost shows.
    const renewals = user.spawn('sh', [
      '-c',
      `i=0; until [ -e "$HOME/stop" ]; do i=$((i+1))
        rclone config update tessaro-neighbour renewed_$i $i --config '${config}' >/dev/null && echo $i >> "$HOME/renewed"
      done`,
    ]);
    const ended = new Promise((resolve) => renewals.on('exit', resolve));
    const renewed = () => readFileSync(user.path('renewed'), 'utf8').trim().split('\n');
    await until('a first renewal', () => existsSync(user.path('renewed')));

    const before = renewed().length;
    const profile = await user.draft(keys);
    for (const round of [1, 2, 3, 4, 5, 6, 7, 8]) {
      const report = await app.act('connect_s3', {
        profile: { ...profile, s3SecretAccessKey: `SECRET-${round}` },
      });
      expect(report).toMatchObject({ success: true });
    }
    user.write('stop', '');
    await ended;

    expect(renewed().length).toBeGreaterThan(before);
    const neighbour = dump(config)['tessaro-neighbour'];
    expect(renewed().filter((round) => neighbour[`renewed_${round}`] !== round)).toEqual([]);
  });

  test.for([
    ['a file elsewhere', 'theirs'],
    ['nothing yet', undefined],
  ])('replaces a link there to %s, and writes nothing where it leads', async ([, content], { user }) => {
    const elsewhere = user.path('elsewhere');
    if (content !== undefined) user.write('elsewhere', content);
    user.folder('.config/com.harnix.velto.desktop');
    symlinkSync(elsewhere, `${user.configDir}/rclone.conf.change`);

    const { action, profiles } = await user.start().call('connect_s3', { profile: await user.draft(keys) });
    expect(action).toMatchObject({ success: true });
    expect(profiles).toMatchObject([{ s3Connected: true }]);
    expect(user.readConfig('rclone.conf')).toContain('secret_access_key = -first secret');
    expect(existsSync(elsewhere) && readFileSync(elsewhere, 'utf8')).toBe(content ?? false);
    expect(readdirSync(user.configDir).filter((name) => name.startsWith('rclone'))).toEqual(['rclone.conf']);
  });

  test('is removed with what a killed rclone left of it, and nothing else', async ({ user }) => {
    // Beside them, a file of the user's, and what a mount's rclone may be saving at this moment.
    const kept = ['rclone.conf.changes', 'rclone.conf4108314522'];
    for (const name of [
      'rclone.conf.change4108314522',
      'rclone.conf.change.old',
      'rclone.conf.change.tmp',
      ...kept,
    ])
      user.write(`.config/com.harnix.velto.desktop/${name}`, '[velto-left]\ntype = webdav\npass = LEFT\n');
    const inFolder = () =>
      readdirSync(user.configDir)
        .filter((name) => name.startsWith('rclone'))
        .sort();

    // Its run ends in the middle of a save, as when it is killed.
    user.script(
      'rclone',
      `for config; do :; done
      if [ -e "$HOME/hang" ]; then cp "$config" "$config"123; exec sleep 60; fi
      exec '${realRclone()}' "$@"`,
    );
    const app = user.start({ timeLimits: { rcloneCall: 2000 } });
    expect(await app.act('connect_s3', { profile: await user.draft(keys) })).toMatchObject({ success: true });
    expect(inFolder()).toEqual(['rclone.conf', ...kept].sort());

    user.write('hang', '');
    const report = await app.act('connect_s3', { profile: await user.draft({ ...keys, id: 'hangs' }) });
    expect(report).toMatchObject({ success: false });
    expect(inFolder()).toEqual(['rclone.conf', ...kept].sort());
  });
});

// These run one after the other, because `rclone authorize` always listens on the same port.
describe('a connect with consent', () => {
  test.for([
    { command: 'connect_dropbox', kind: 'dropbox', id: 'my-app', secret: '', shown: "'dropbox' 'my-app' ''" },
    {
      command: 'connect_google_drive',
      kind: 'googleDrive',
      id: '-my-app',
      secret: '-HUSH',
      shown: "'drive' '--drive-scope=drive' '--' '-my-app' '***'",
    },
  ])(
    '$command asks once and keeps the token out of sight',
    async ({ command, kind, id, secret, shown }, { user }) => {
      const provider = await OAuthProvider.start(user);
      const app = user.start();
      const profile = await user.draft({ kind, [`${kind}ClientId`]: id, [`${kind}ClientSecret`]: secret });

      for (const [round, verb] of ['create', 'update'].entries()) {
        const [{ action, profiles }] = await Promise.all([
          app.call(command, { profile }),
          provider.approve(),
        ]);
        expect(action).toMatchObject({ kind: 'oauth', success: true });
        expect(action!.command).toContain(`rclone 'authorize' ${shown}\nrclone 'config' '${verb}'`);
        expect(JSON.stringify(action)).not.toMatch(/ACCESS-|REFRESH-|HUSH/);
        expect(profiles[0][`${kind}Connected`]).toBe(true);
        expect(user.readConfig('rclone.conf')).toContain(`REFRESH-${round + 1}`);
      }
      expect(provider.consents.map((query) => query.get('client_id'))).toEqual([id, id]);
    },
  );

  test("reads only Velto's rclone.conf, and keeps the client's secret off the command line", async ({
    user,
  }) => {
    // The user's own rclone configuration, encrypted with the password "known-password".
    user.write(
      '.config/rclone/rclone.conf',
      '# Encrypted rclone configuration File\n\nRCLONE_ENCRYPT_V0:\n' +
        '5L5LWbsNlzI9wkEryhadaQKPl2EJiaQNBaKKWbwKI+JZ3yb/AcmHYM6na6jSpoIESuVTz8capwSuR1UZ',
    );
    const own = spawnSync('rclone', ['listremotes'], { env: user.env, encoding: 'utf8', input: '' });
    expect(own.stderr).toContain('Enter configuration password');

    const provider = await OAuthProvider.start(user);
    const app = user.start();
    const profile = await user.draft({
      kind: 'dropbox',
      dropboxClientId: 'my-app',
      dropboxClientSecret: 'HUSH',
    });
    const connect = app.call('connect_dropbox', { profile });

    await provider.browserOpened();
    const [authorize] = user.rclone('authorize');
    expect(authorize.commandLine.slice(1)).toEqual([
      'authorize',
      'dropbox',
      '--config',
      `${user.configDir}/rclone.conf`,
      '',
    ]);
    await provider.approve();

    const { action } = await connect;
    expect(action).toMatchObject({ success: true, message: "Dropbox connected for 'Photos'." });
    expect(action!.command).toContain("rclone 'authorize' 'dropbox' 'my-app' '***'\n");
    expect(JSON.stringify(action)).not.toContain('HUSH');
    expect(provider.consents.map((query) => query.get('client_id'))).toEqual(['my-app']);
    expect(provider.clients).toEqual(['my-app:HUSH']);
  });

  test('neither undoes a save nor brings back a profile deleted meanwhile', async ({ user }) => {
    const provider = await OAuthProvider.start(user);
    const app = user.start();
    const profile = await user.draft({ kind: 'dropbox' });

    const first = app.call('connect_dropbox', { profile });
    await app.call('save_profile', { profile: { ...profile, notes: 'edited' } });
    await provider.approve();
    expect((await first).profiles).toMatchObject([{ notes: 'edited', dropboxConnected: true }]);

    const second = expect(app.call('connect_dropbox', { profile })).rejects.toThrow('was not found.');
    await app.call('delete_profile', { id: profile.id });
    await provider.approve();
    await second;
    expect(user.readConfig('profiles.json')).toBe('[]');
    expect(user.readConfig('rclone.conf')).not.toContain('[');
  });

  test('gives up an abandoned consent, and keeps the remote of the former kind', async ({ user }) => {
    await OAuthProvider.start(user);
    const app = user.start({ timeLimits: { consent: 1000 } });
    const profile = await user.draft(keys);
    await app.call('connect_s3', { profile });

    const report = await app.act('connect_dropbox', { profile: { ...profile, kind: 'dropbox' } });
    expect(report).toMatchObject({ success: false, message: "Dropbox OAuth failed for 'Photos'." });
    expect(user.rclone('authorize')).toEqual([]);
    expect(user.readConfig('rclone.conf')).toContain('type = s3');
  });

  test.for(['quits', 'is killed'])('ends when the application %s', async (ending, { user }) => {
    const provider = await OAuthProvider.start(user);
    const app = user.start();
    app.call('connect_dropbox', { profile: await user.draft({ kind: 'dropbox' }) }).catch(() => {});
    await provider.browserOpened();

    if (ending === 'quits') await app.chooseInTray('quit');
    else app.process.kill('SIGKILL');
    await expect.poll(() => user.rclone('authorize')).toEqual([]);
  });
});

describe("rclone's command lines", () => {
  const client = { id: 'my-app', secret: 'CLIENT-SECRET' };
  test.for([
    {
      command: 'connect_s3',
      fields: { kind: 's3', s3Bucket: 'b', s3AccessKeyId: 'AKIA', s3SecretAccessKey: 'S3-SECRET "x" = #;' },
      secrets: ['S3-SECRET'],
      stored: { type: 's3', access_key_id: 'AKIA', secret_access_key: 'S3-SECRET "x" = #;' },
    },
    {
      command: 'connect_velto',
      fields: { veltoAdapterUrl: 'http://me:URL-SECRET@127.0.0.1:18780' },
      secrets: ['URL-SECRET'],
      stored: { type: 'webdav', url: 'http://me:URL-SECRET@127.0.0.1:18780', vendor: 'other' },
    },
    ...[
      ['connect_dropbox', 'dropbox', 'dropbox'],
      ['connect_google_drive', 'googleDrive', 'drive'],
      ['connect_onedrive', 'onedrive', 'onedrive'],
    ].map(([command, kind, type]) => ({
      command,
      fields: { kind, [`${kind}ClientId`]: client.id, [`${kind}ClientSecret`]: client.secret },
      secrets: [client.secret, 'ACCESS-', 'REFRESH-'],
      stored: { type, client_id: client.id, client_secret: client.secret },
    })),
  ])(
    '$command gives rclone no secret on its command line',
    async ({ command, fields, secrets, stored }, { user }) => {
      const real = spawnSync('sh', ['-c', 'command -v rclone'], { encoding: 'utf8' }).stdout.trim();
      // Each run of rclone adds its arguments, as any local user can read them, as one line.
      user.script('rclone', `printf '%s\\n' "$*" >> "$HOME/command-lines"; exec '${real}' "$@"`);
      const commandLines = () => readFileSync(user.path('command-lines'), 'utf8').trim().split('\n');
      const config = `${user.configDir}/rclone.conf`;
      const remotes = () =>
        JSON.parse(spawnSync(real, ['config', 'dump', '--config', config], { encoding: 'utf8' }).stdout);

      const withConsent = stored.type !== 's3' && stored.type !== 'webdav';
      const provider = withConsent ? await OAuthProvider.start(user) : undefined;
      // Without the network, OneDrive's set-up cannot ask Microsoft for the drive, and tries until it is ended.
      const app = user.start({ timeLimits: { rcloneCall: 3000 } });
      const profile = await user.draft(fields);
      const remote = `${stored.type === 'webdav' ? 'velto' : 'tessaro'}-${profile.id}`;

      for (const round of stored.type === 'onedrive' ? [1] : [1, 2]) {
        const [report] = await Promise.all([app.act(command, { profile }), provider?.approve()]);
        for (const secret of secrets) expect(commandLines().join('\n')).not.toContain(secret);
        expect(commandLines()).toContainEqual(
          expect.stringMatching(`^config update ${remote} .*--config ${config}\\.change$`),
        );

        if (stored.type === 'onedrive') {
          expect(report).toMatchObject({
            success: false,
            message: "OneDrive remote setup failed for 'Photos'.",
          });
          expect(report.stdout).toContain('Failed to query available drives');
          expect(commandLines()).toContain(
            `config update ${remote} client_id my-app config_refresh_token false --config ${config}.change`,
          );
        } else {
          expect(report).toMatchObject({ success: true });
          expect(remotes()[remote]).toMatchObject(stored);
          if (withConsent) expect(JSON.parse(remotes()[remote].token).refresh_token).toBe(`REFRESH-${round}`);
        }
      }
    },
  );
});

// OneDrive's set-up has to reach Microsoft, so here a script plays rclone.
describe('a OneDrive connect', () => {
  const rclone = (authorize: string, afterCreating = '') => `
    for config; do :; done
    case "$1 $2" in
      'authorize onedrive') ${authorize} ;;
      'config update') cat "$config"; ${afterCreating} ;;
      'config delete') : > "$config" ;;
    esac`;
  const grant = `echo '{"access_token": "ACCESS"}'`;

  test('succeeds with the token masked', async ({ user }) => {
    user.script('rclone', rclone(grant));
    const report = await user
      .start()
      .act('connect_onedrive', { profile: await user.draft({ kind: 'onedrive' }) });
    expect(report.message).toBe("OneDrive connected for 'Photos'.");
    expect(report.command).toContain(
      "'onedrive' 'token' '[redacted]' 'config_refresh_token' 'false' '--config'",
    );
    expect(report.stdout).toMatch(/token = \[redacted\]$/);
  });

  test('ends a set-up that loops, and removes the half-made remote', async ({ user }) => {
    user.script('rclone', rclone(grant, 'exec yes "cannot reach Microsoft with ACCESS"'));
    const app = user.start({ timeLimits: { rcloneCall: 5000 } });
    const connect = app.call('connect_onedrive', { profile: await user.draft({ kind: 'onedrive' }) });

    await until('the loop', () => user.processes().some(({ commandLine }) => commandLine[0] === 'yes'));
    await app.call('load_dashboard');
    expect(await isPending(connect)).toBe(true);

    const { action, profiles } = await connect;
    expect(action).toMatchObject({ success: false, message: "OneDrive remote setup failed for 'Photos'." });
    expect(action!.stdout).toMatch(/^cannot reach Microsoft with \[redacted\]\n/);
    expect(action!.stdout.length).toBeLessThan(100_000);
    expect(profiles[0].onedriveConnected).toBe(false);
  });

  test('masks a failed consent, and fails on one without a token', async ({ user }) => {
    const app = user.start();
    const profile = await user.draft({
      kind: 'onedrive',
      onedriveClientId: 'id',
      onedriveClientSecret: 'HUSH',
    });

    user.script('rclone', rclone(`${grant}; echo "refused $RCLONE_ONEDRIVE_CLIENT_SECRET" >&2; exit 3`));
    expect(await app.act('connect_onedrive', { profile })).toMatchObject({
      code: 3,
      stdout: '[redacted]',
      stderr: 'refused [redacted]',
    });

    user.script('rclone', rclone('echo done'));
    await expect(app.call('connect_onedrive', { profile })).rejects.toThrow('could not extract a token');
  });
});
