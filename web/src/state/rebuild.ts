import type { DashboardPayload } from '../model/dashboard';
import { buildMountPreview } from '../model/mount-preview';
import { blankDraft } from '../model/profile';
import { type AppState, store } from './store';

export interface RebuildOptions {
  /** Keep unsaved edits, as long as the selection stays the same. Only the poll asks for this. */
  preserveDraft?: boolean;
}

/** The state that follows from an answer. `focus` is the profile to select when the answer names none. */
export function rebuildState(
  answer: Partial<DashboardPayload>,
  focus: string | null,
  { preserveDraft = false }: RebuildOptions = {},
): AppState {
  const current = store.state;
  const profiles = answer.profiles ?? [];
  const wantedId = answer.focusProfileId ?? focus ?? profiles[0]?.id;
  const found = profiles.find(({ id }) => id === wantedId);

  const editsNewDraft = current.selectedId === null && focus === null;
  const draftSurvives = preserveDraft && (editsNewDraft || found?.id === current.selectedId);
  const draft = structuredClone(draftSurvives ? current.draft : (found ?? blankDraft()));

  return {
    ...current,
    profiles,
    mounts: answer.mounts ?? [],
    selectedId: draftSurvives ? current.selectedId : (found?.id ?? null),
    draft,
    preview: buildMountPreview(draft),
    action: answer.action ?? current.action,
    agentSessionSync: answer.agentSessionSync ?? current.agentSessionSync,
  };
}
