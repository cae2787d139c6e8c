// How long commands that wait in line for a lock that another program holds take to fail, against one alone.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { Driver } from '../support/driver';
import { Sandbox, until } from '../support/sandbox';
import { ratioInTurns, timeOf } from './timing.mjs';

const lock = 1000;

export default async function () {
  const sandbox = new Sandbox();
  try {
    const app = new Driver(sandbox, { timeLimits: { lock } });
    const profile = (id) => ({
      id,
      name: id,
      kind: 'velto',
      target: sandbox.path(id),
      autoCreateTarget: true,
    });
    await app.call('save_profile', { profile: profile('kept') });
    const lockPath = join(sandbox.configDir, 'profiles.lock');
    const holder = sandbox.spawn('flock', ['-o', lockPath, 'sleep', '600']);
    await until('the lock to be taken', () => spawnSync('flock', ['-n', lockPath, 'true']).status === 1);

    let serial = 0;
    const saves = (count) => () =>
      timeOf(() =>
        Promise.allSettled(
          Array.from({ length: count }, () => app.call('save_profile', { profile: profile(`p${serial++}`) })),
        ),
      );
    const value = await ratioInTurns(5, saves(6), saves(1));
    holder.kill();
    await app.close();
    return [{ name: 'six saves in line for a held lock, against one', value, unit: 'times', atMost: 1.2 }];
  } finally {
    await sandbox.close();
  }
}
