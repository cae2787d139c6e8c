import type { DashboardPayload } from '../model/dashboard';
import { buildMountPreview } from '../model/mount-preview';
import { blankDraft, type MountProfile, withoutForeignConnections } from '../model/profile';
import { type AppState, nextDraftSession, store } from './store';

export interface RebuildOptions {
  /** Keep unsaved edits, as long as the selection stays the same. Only the poll asks for this. */
  preserveDraft?: boolean;
  /**
   * The draft that a long command was sent with, and the draft session of that moment. While the editor is still in
   * that session, what the user has typed since stays over the answer's copy of the profile.
   */
  editsSince?: { draft: Readonly<MountProfile>; draftSession: number };
}

/** The state that follows from an answer. `focus` is the profile to select when the answer names none. */
export function rebuildState(
  answer: Partial<DashboardPayload>,
  focus: string | null,
  { preserveDraft = false, editsSince }: RebuildOptions = {},
): AppState {
  const current = store.state;
  const profiles = answer.profiles ?? [];
  const wantedId = answer.focusProfileId ?? focus ?? profiles[0]?.id;
  const found = profiles.find(({ id }) => id === wantedId);

  const editsNewDraft = current.selectedId === null && focus === null;
  const draftSurvives = preserveDraft && (editsNewDraft || found?.id === current.selectedId);
  const keepsEdits =
    found !== undefined &&
    editsSince?.draftSession === current.draftSession &&
    (current.selectedId ?? found.id) === found.id;
  const draft = structuredClone(
    draftSurvives
      ? current.draft
      : keepsEdits
        ? withEdits(found, editsSince.draft, current.draft)
        : (found ?? blankDraft()),
  );

  return {
    ...current,
    profiles,
    mounts: answer.mounts ?? [],
    selectedId: draftSurvives ? current.selectedId : (found?.id ?? null),
    draft,
    draftSession: draftSurvives || keepsEdits ? current.draftSession : nextDraftSession(),
    preview: buildMountPreview(draft),
    action: answer.action ?? current.action,
    agentSessionSync: answer.agentSessionSync ?? current.agentSessionSync,
  };
}

/** The answered profile, with every field that the user has changed since `sent` as the user left it. */
function withEdits(answered: MountProfile, sent: Readonly<MountProfile>, edited: Readonly<MountProfile>) {
  const edits = Object.entries(edited).filter(
    ([field, value]) => value !== sent[field as keyof MountProfile],
  );
  const profile: MountProfile = { ...answered, ...Object.fromEntries(edits) };
  // A change of kind drops the connection that the answer brings for the kind that was left.
  return profile.kind === answered.kind ? profile : withoutForeignConnections(profile);
}
