import { type BusyKey, store } from './store';

export function isBusy(key: BusyKey): boolean {
  return store.state.busy.includes(key);
}

export function beginBusy(key: BusyKey): void {
  if (!isBusy(key)) store.set({ busy: [...store.state.busy, key] });
}

export function endBusy(key: BusyKey): void {
  store.set({ busy: store.state.busy.filter((held) => held !== key) });
}
