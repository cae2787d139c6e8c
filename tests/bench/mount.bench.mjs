// Mounting and prefetching through the application, against doing the same by hand.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { once } from 'node:events';
import { appendFileSync, existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver } from '../support/driver';
import { freeProfileId, Sandbox } from '../support/sandbox';
import { startWebDav } from '../support/servers';
import { inTurns, median, ratioInTurns, timeOf } from './timing.mjs';

async function mounting(sandbox, app, { id, target }) {
  const readable = async () => {
    while (!existsSync(join(target, 'large'))) await sleep(1);
  };
  let args;
  const throughVelto = async () => {
    const time = await timeOf(() => app.call('mount_profile', { id }).then(readable));
    args = sandbox.rclone('mount')[0].commandLine.slice(1, -1);
    await app.call('unmount_target', { target });
    return time;
  };
  const byHand = async () => {
    let rclone;
    const time = await timeOf(() => {
      rclone = sandbox.spawn('rclone', args, { env: { RCLONE_RC_PASS: 'by-hand' } });
      return readable();
    });
    await Promise.all([once(rclone, 'exit'), execFileSync('fusermount3', ['-u', target])]);
    return time;
  };

  const [velto, hand] = await inTurns(15, [throughVelto, byHand]);
  return [
    { name: 'to a readable folder', value: velto, unit: 'ms' },
    {
      name: 'to a readable folder, against `rclone mount` by hand',
      value: velto / hand,
      unit: 'times',
      atMost: 1.25,
    },
  ];
}

async function prefetching(sandbox, app, { id, target }) {
  const fromColdCache = (read) => async () => {
    rmSync(sandbox.path('.cache'), { recursive: true, force: true });
    await app.call('mount_profile', { id });
    const time = await timeOf(read);
    await app.call('unmount_target', { target });
    return time;
  };
  const prefetch = async () => {
    const report = await app.act('prefetch_pinned_files', { id });
    if (!report.success) throw new Error(report.stderr);
  };
  const cat = () => execFileSync('cat', [join(target, 'large')], { stdio: 'ignore' });

  // Rates of 1 GiB from a cold cache swing with the machine, so each is set against a `cat` right beside it.
  const velto = [];
  const timedPrefetch = async () => {
    const time = await fromColdCache(prefetch)();
    velto.push(time);
    return time;
  };
  const slowdown = await ratioInTurns(7, timedPrefetch, fromColdCache(cat));
  const peak = /VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${app.process.pid}/status`, 'utf8'))[1] / 1024;
  return [
    { name: 'prefetch of 1 GiB', value: 1024 / (median(velto) / 1000), unit: 'MiB/s' },
    { name: 'prefetch of 1 GiB, rate against `cat`', value: 1 / slowdown, unit: 'times', atLeast: 0.95 },
    { name: 'peak memory of the core', value: peak, unit: 'MiB', atMost: 20 },
  ];
}

export default async function () {
  const sandbox = new Sandbox();
  try {
    const server = await startWebDav(sandbox);
    const piece = randomBytes(2 ** 24);
    for (let count = 0; count < 64; count++) appendFileSync(server.fileOf('large'), piece);

    const app = new Driver(sandbox);
    const target = sandbox.folder('mount');
    const profile = {
      ...server.profile,
      id: await freeProfileId(),
      name: 'A',
      target,
      keepLocalPaths: 'large',
    };
    await app.call('connect_velto', { profile });
    return [...(await mounting(sandbox, app, profile)), ...(await prefetching(sandbox, app, profile))];
  } finally {
    await sandbox.close();
  }
}
