import { spawnSync } from 'node:child_process';
import type { Profile } from './driver';
import type { User } from './fixtures';
import { until } from './sandbox';

/** The ids in profiles.json, sorted. */
export const storedIds = (user: User): string[] =>
  (JSON.parse(user.readConfig('profiles.json')) as Profile[]).map(({ id }) => id).sort();

/** Whether another process holds the lock on the file or folder. */
export const isLocked = (path: string): boolean => spawnSync('flock', ['-n', path, 'true']).status === 1;

/** A lock that another program holds. */
export interface HeldLock {
  isHeld: () => boolean;
  release: () => void;
}

/** Holds a lock on the file or folder, as another program would, for the time given, `release` or the sandbox. */
export async function holdLock(user: User, path: string, seconds = 600): Promise<HeldLock> {
  const holder = user.spawn('flock', ['-o', path, 'sleep', String(seconds)]);
  await until('the lock to be taken', () => isLocked(path));
  return { isHeld: () => holder.exitCode === null, release: () => holder.kill('SIGKILL') };
}
