// Adaptive control measures the disk that a target is on, or would be on. A mount on the way is not entered: here it is
// one that no server answers, so that a single look into it would hang the core for good.

import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { Driver, driverPath } from '../support/driver';
import { withOwnMounts } from '../support/own-mounts';
import { Sandbox } from '../support/sandbox';

let sandbox: Sandbox;
let deadMount: string;
beforeEach(() => {
  sandbox = new Sandbox();
  deadMount = sandbox.folder('dead');
});
afterEach(() => sandbox.close());

/** A driver that sees a FUSE mount at `deadMount` and has its calls of the system traced to a file. */
function tracedDriver(trace: string): Driver {
  const script =
    'exec 3<>/dev/fuse && mount -i -t fuse.dead -o fd=3,rootmode=40000,user_id=0,group_id=0 dead "$0" && ' +
    'exec strace -f -qq -e trace=openat -o "$1" "$2"';
  return new Driver(sandbox, { command: withOwnMounts(script, deadMount, trace, driverPath()) });
}

const preview = (app: Driver, target: string) =>
  app.call<{ mountCommand: string; warnings: string[] }>('preview_profile', {
    profile: { id: 'p', name: 'A', kind: 'velto', target, adaptiveControlEnabled: true },
  });

test('a long target costs as many reads of the mount table as a short one', async () => {
  const readsOfTable = async (target: string) => {
    const trace = sandbox.path(`trace-${target.length}`);
    const app = tracedDriver(trace);
    const { mountCommand } = await preview(app, target);
    expect(mountCommand).toContain('--vfs-cache-max-size');
    expect(await app.close()).toBe(0);
    return readFileSync(trace, 'utf8')
      .split('\n')
      .filter((line) => line.includes('/proc/self/mountinfo')).length;
  };

  const short = await readsOfTable(`${deadMount}/a`);
  expect(short).toBeGreaterThan(0);
  for (const target of [`${deadMount}/${'a/'.repeat(2000)}`, sandbox.path('b/'.repeat(2000))])
    expect(await readsOfTable(target), target.slice(0, 80)).toBe(short);
});

test('a stored target beyond the limit is refused before its mount line is built', async () => {
  const target = sandbox.path('x/'.repeat(2100));
  const profile = { id: 'long', name: 'Long', kind: 'velto', target, adaptiveControlEnabled: true };
  sandbox.write('.config/com.harnix.velto.desktop/profiles.json', JSON.stringify([profile]));
  sandbox.write('.config/com.harnix.velto.desktop/rclone.conf', '[velto-long]\ntype = webdav\n');
  const app = tracedDriver(sandbox.path('trace'));

  const sentence = 'Target path is longer than the system allows.';
  expect(await preview(app, target)).toMatchObject({ mountCommand: '', warnings: [sentence] });
  await expect(app.call('mount_profile', { id: 'long' })).rejects.toThrow(sentence);
  expect(await app.close()).toBe(0);
});
