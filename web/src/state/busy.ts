import { type BusyKey, store } from './store';

/**
 * The most that unmounting and deleting give a mount's uploads before they end it, and that mounting gives those that
 * an earlier mount left in the cache before it mounts, as the core has it by default. What follows is usually quick.
 */
export const uploadWaitSeconds = 30;

/** Mounting and unmounting with nothing left to upload usually end within this. */
const momentMs = 2000;

/** The actions that may wait for uploads, which say so when they take longer than a moment. */
const waitsForUploads: readonly BusyKey[] = ['mount', 'unmount', 'delete'];

export function isBusy(key: BusyKey): boolean {
  return store.state.busy.includes(key);
}

export function isWaiting(key: BusyKey): boolean {
  return store.state.waiting.includes(key);
}

/** Counts the times that each key was taken, so that a timer knows whether its run still holds it. */
const runs = new Map<BusyKey, number>();

export function beginBusy(key: BusyKey): void {
  if (isBusy(key)) return;
  const run = (runs.get(key) ?? 0) + 1;
  runs.set(key, run);
  store.set({ busy: [...store.state.busy, key] });
  if (!waitsForUploads.includes(key)) return;
  setTimeout(() => {
    if (runs.get(key) === run && isBusy(key) && !isWaiting(key))
      store.set({ waiting: [...store.state.waiting, key] });
  }, momentMs);
}

export function endBusy(key: BusyKey): void {
  store.set({
    busy: store.state.busy.filter((held) => held !== key),
    waiting: store.state.waiting.filter((held) => held !== key),
  });
}
