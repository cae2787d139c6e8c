// The user's actions that send a command. None of them rejects: a failure ends as a toast.

import type { DetectedS3Source, KeepLocalCommand, RemoteControlCommand } from '../model/commands';
import type { DashboardPayload } from '../model/dashboard';
import { isFilled, type SupportedKind } from '../model/profile';
import { invokeCommand } from './bridge';
import { beginBusy, endBusy } from './busy';
import { type RebuildOptions, rebuildState } from './rebuild';
import { type BusyKey, store } from './store';
import { reportFailure, toastForAction, toastForTrayReports } from './toasts';

const unnoticedWaitMs = 100;

async function whileBusy(key: BusyKey, work: () => Promise<void>): Promise<void> {
  beginBusy(key);
  try {
    await work();
  } catch (failure) {
    reportFailure(failure);
  } finally {
    endBusy(key);
  }
}

/**
 * For the poll, which is usually answered within a frame. Showing so brief a wait would only make a button
 * flicker, and painting that is most of what the idle application would cost.
 */
async function whileBusyIfSlow(key: BusyKey, work: () => Promise<void>): Promise<void> {
  const done = work().catch(reportFailure);
  const timer = setTimeout(() => whileBusy(key, () => done), unnoticedWaitMs);
  await done;
  clearTimeout(timer);
}

/** Shows an answer. When it names no profile, `fallbackFocus` is selected, or else the first profile. */
function showAnswer(answer: DashboardPayload, fallbackFocus: string | null = null): void {
  toastForAction(answer);
  store.replace(rebuildState(answer, fallbackFocus));
}

function showAnswerKeepingSelection(answer: DashboardPayload): void {
  showAnswer(answer, store.state.selectedId);
}

/** Empty for a draft that was never saved. */
function currentProfileId(): string {
  return store.state.selectedId ?? store.state.draft.id;
}

/** Saves the draft on the way to another command, so without a toast. Returns the saved profile's id. */
async function saveFirst(): Promise<string | null> {
  const answer = await invokeCommand('save_profile', { profile: store.state.draft });
  store.replace(rebuildState(answer, answer.focusProfileId));
  return store.state.selectedId ?? answer.focusProfileId;
}

export function refreshDashboard(
  focus = store.state.selectedId,
  options: RebuildOptions = {},
): Promise<void> {
  const before = store.state;
  const run = options.preserveDraft ? whileBusyIfSlow : whileBusy;
  return run('refresh', async () => {
    const answer = await invokeCommand('load_dashboard');
    // Each load hands them over once, so they are shown whatever becomes of the rest of the answer.
    toastForTrayReports(answer);
    // A poll that another answer or a new selection has overtaken is out of date, and would undo them.
    const overtaken =
      store.state.profiles !== before.profiles || store.state.selectedId !== before.selectedId;
    if (options.preserveDraft && overtaken) return;
    store.replace(rebuildState(answer, focus, options));
  });
}

export function saveDraft(): Promise<void> {
  return whileBusy('save', async () => {
    showAnswer(await invokeCommand('save_profile', { profile: store.state.draft }));
  });
}

export async function confirmDelete(): Promise<void> {
  const pending = store.state.pendingDelete;
  if (!pending) return;
  await whileBusy('delete', async () => {
    try {
      showAnswer(await invokeCommand('delete_profile', { id: pending.id }));
    } finally {
      store.set({ pendingDelete: null });
    }
  });
}

export async function toggleAutostart(): Promise<void> {
  const id = currentProfileId();
  if (!id) return;
  await whileBusy('oauth', async () => showAnswer(await invokeCommand('toggle_autostart', { id })));
}

const connects = {
  velto: { command: 'connect_velto', needsApproval: false },
  googleDrive: { command: 'connect_google_drive', needsApproval: true },
  dropbox: { command: 'connect_dropbox', needsApproval: true },
  onedrive: { command: 'connect_onedrive', needsApproval: true },
  s3: { command: 'connect_s3', needsApproval: false },
  sftp: { command: 'connect_sftp', needsApproval: false },
} as const;

/** A connect may wait minutes for the user's consent, and the user may go on typing meanwhile. */
async function connect(kind: SupportedKind): Promise<void> {
  const { draft: profile, draftSession } = store.state;
  if (profile.kind !== kind) return;
  const { command, needsApproval } = connects[kind];
  await whileBusy('oauth', async () => {
    if (needsApproval) store.set({ oauthPending: true });
    try {
      const answer = await invokeCommand(command, { profile });
      toastForAction(answer);
      store.replace(rebuildState(answer, null, { editsSince: { draft: profile, draftSession } }));
    } finally {
      if (needsApproval) store.set({ oauthPending: false });
    }
  });
}

export const connectVelto = () => connect('velto');
export const connectGoogleDrive = () => connect('googleDrive');
export const connectDropbox = () => connect('dropbox');
export const connectOnedrive = () => connect('onedrive');
export const connectS3 = () => connect('s3');
export const connectSftp = () => connect('sftp');

export async function detectS3Sources(): Promise<DetectedS3Source[]> {
  try {
    return await invokeCommand('detect_s3_sources');
  } catch (failure) {
    reportFailure(failure);
    return [];
  }
}

export function mountDraft(): Promise<void> {
  return whileBusy('mount', async () => {
    const id = await saveFirst();
    if (id) showAnswer(await invokeCommand('mount_profile', { id }));
  });
}

export function unmountDraft(): Promise<void> {
  return whileBusy('unmount', async () => {
    const { target } = store.state.draft;
    if (target) showAnswerKeepingSelection(await invokeCommand('unmount_target', { target }));
  });
}

async function runCacheAction(command: RemoteControlCommand): Promise<void> {
  const id = currentProfileId();
  if (!id) return;
  await whileBusy('cache', async () => showAnswerKeepingSelection(await invokeCommand(command, { id })));
}

export const refreshRemoteView = () => runCacheAction('refresh_remote_view');
export const warmRemoteListing = () => runCacheAction('warm_remote_listing');
export const showCacheStatus = () => runCacheAction('show_vfs_cache_status');

async function runKeepLocalAction(command: KeepLocalCommand): Promise<void> {
  if (!isFilled(store.state.draft, 'keepLocalPaths')) return;
  await whileBusy('cache', async () => {
    const id = await saveFirst();
    if (id) showAnswerKeepingSelection(await invokeCommand(command, { id }));
  });
}

export const prefetchPinnedFiles = () => runKeepLocalAction('prefetch_pinned_files');
export const measurePinnedFiles = () => runKeepLocalAction('measure_pinned_files');
