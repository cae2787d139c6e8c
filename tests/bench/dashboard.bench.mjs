// What one poll costs, by the number of profiles and while another command waits.
import { execFileSync } from 'node:child_process';
import { truncateSync, writeFileSync } from 'node:fs';
import { Driver } from '../support/driver';
import { OAuthProvider } from '../support/oauth';
import { freeProfileId, Sandbox } from '../support/sandbox';
import { startWebDav } from '../support/servers';
import { inTurns, timeOf } from './timing.mjs';

const load = (app) => () => timeOf(() => app.call('load_dashboard'));

async function withProfiles(sandbox, count) {
  const app = new Driver(sandbox, { env: { XDG_CONFIG_HOME: sandbox.path(`${count}`) } });
  const profile = (serial) => ({
    id: `p${serial}`,
    name: `Drive ${serial}`,
    target: sandbox.path(`m${serial}`),
  });
  const profiles = Array.from({ length: count }, (_, serial) => profile(serial));
  const folder = `${count}/com.harnix.velto.desktop`;
  sandbox.write(`${folder}/profiles.json`, JSON.stringify(profiles));
  const config = sandbox.write(
    `${folder}/rclone.conf`,
    profiles.map(({ id }) => `[velto-${id}]\ntype = webdav\n`).join('\n'),
  );
  // A save writes the file out in full.
  await app.call('save_profile', { profile: profile(0) });
  return { app, config };
}

async function bySize(sandbox) {
  const [hundred, thousand] = [await withProfiles(sandbox, 100), await withProfiles(sandbox, 1000)];
  const listRemotes = () => execFileSync('rclone', ['listremotes', '--config', hundred.config]);
  const [rclone, small, large] = await inTurns(41, [
    () => timeOf(listRemotes),
    load(hundred.app),
    load(thousand.app),
  ]);
  return [
    { name: '100 profiles', value: small, unit: 'ms' },
    {
      name: '100 profiles against one `rclone listremotes`',
      value: small / rclone,
      unit: 'times',
      atMost: 0.1,
    },
    { name: '1,000 profiles against 100', value: large / small, unit: 'times', atMost: 12 },
  ];
}

async function whileWaiting(app, profile, provider) {
  const loads = async () => (await inTurns(301, [load(app)]))[0];
  const idle = await loads();
  const during = async (name, call) => {
    let isAnswered = false;
    call.finally(() => (isAnswered = true));
    const value = (await loads()) / idle;
    if (isAnswered) throw new Error(`The ${name} ended before the measurement.`);
    return { name: `during a ${name}, against idle`, value, unit: 'times', atMost: 2 };
  };

  const consent = app.call('connect_dropbox', {
    profile: { id: 'p0', name: 'A', kind: 'dropbox', target: `${profile.target}-p0` },
  });
  await provider.browserOpened();
  const duringConsent = await during('pending consent', consent);
  await Promise.all([provider.approve(), consent]);

  const prefetch = app.call('prefetch_pinned_files', profile);
  const duringPrefetch = await during('prefetch', prefetch);
  await prefetch;
  return [duringConsent, duringPrefetch];
}

/** With a mount up, a target's every ancestor could be a mount point. */
async function byTargetLength(app, sandbox) {
  const preview = (target) => () =>
    timeOf(() =>
      app.call('preview_profile', {
        profile: { id: 'p0', name: 'A', target, adaptiveControlEnabled: true },
      }),
    );
  const short = sandbox.path('short');
  const long = sandbox.path('a/'.repeat(2048)).slice(0, 4095);
  const [shortTime, longTime] = await inTurns(201, [preview(short), preview(long)]);
  return [
    {
      name: 'adaptive preview of a 4 KB target against a short one',
      value: longTime / shortTime,
      unit: 'times',
      atMost: 2,
    },
  ];
}

export default async function () {
  const sandbox = new Sandbox();
  try {
    // With something mounted, every target has to be resolved.
    const server = await startWebDav(sandbox);
    writeFileSync(server.fileOf('large'), '');
    truncateSync(server.fileOf('large'), 2 ** 30);
    const target = sandbox.folder('mount');
    const profile = {
      ...server.profile,
      id: await freeProfileId(),
      name: 'A',
      target,
      keepLocalPaths: 'large',
    };

    const provider = await OAuthProvider.start(sandbox);
    const { app } = await withProfiles(sandbox, 10);
    await app.call('connect_velto', { profile });
    await app.call('mount_profile', profile);
    return [
      ...(await bySize(sandbox)),
      ...(await byTargetLength(app, sandbox)),
      ...(await whileWaiting(app, profile, provider)),
    ];
  } finally {
    await sandbox.close();
  }
}
