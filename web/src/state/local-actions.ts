// The user's actions that change the page's state and send no command.

import { blankDraft, type MountProfile, withoutForeignConnections } from '../model/profile';
import { nextDraftSession, store } from './store';

export function newDraft(): void {
  store.set({ selectedId: null, draft: blankDraft(), draftSession: nextDraftSession(), action: null });
}

export function selectProfile(id: string): void {
  const profile = store.state.profiles.find((candidate) => candidate.id === id);
  if (!profile) return;
  store.set({
    selectedId: id,
    draft: structuredClone(profile),
    draftSession: nextDraftSession(),
    action: null,
  });
}

export function updateDraft<Field extends keyof MountProfile>(
  field: Field,
  value: MountProfile[Field],
): void {
  const draft = { ...store.state.draft, [field]: value };
  store.set({ draft: field === 'kind' ? fitToKind(draft) : draft });
}

function fitToKind(draft: MountProfile): MountProfile {
  const customCommand = draft.kind === 'custom' ? draft.customCommand : '';
  return withoutForeignConnections({ ...draft, customCommand });
}

export function requestDelete(): void {
  const { id, name } = store.state.draft;
  if (id) store.set({ pendingDelete: { id, name: name || id } });
}

export function cancelDelete(): void {
  if (store.state.pendingDelete) store.set({ pendingDelete: null });
}

export function openCheatsheet(): void {
  if (!store.state.cheatsheetOpen) store.set({ cheatsheetOpen: true });
}

export function closeCheatsheet(): void {
  if (store.state.cheatsheetOpen) store.set({ cheatsheetOpen: false });
}
