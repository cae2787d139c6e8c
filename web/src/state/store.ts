import {
  type ActionReport,
  type AgentSessionSyncStatus,
  blankPreview,
  blankSessionStatus,
  type MountPreview,
  type MountRecord,
} from '../model/dashboard';
import { blankDraft, type MountProfile } from '../model/profile';

/** "oauth" stands for all six connects and for the autostart toggle. */
export type BusyKey = 'refresh' | 'save' | 'oauth' | 'mount' | 'unmount' | 'cache' | 'delete';

/** A notification on screen. Its texts are already translated. */
export interface Toast {
  id: number;
  /** A failure, and a success that leaves the user something to do or to know, stay until they are closed. */
  kind: 'success' | 'error' | 'warning' | 'info';
  title: string;
  subtitle?: string;
  /** Of a failed report: the first line of what was printed, as the core sent it. */
  reason?: string;
}

/** Never changed in place: every change makes a new state, and a new list for a list that changed. */
export interface AppState {
  readonly profiles: readonly MountProfile[];
  readonly mounts: readonly MountRecord[];
  /** Null while a new draft is edited. */
  readonly selectedId: string | null;
  /** The profile in the editor: a copy of the selected one, or a new one. */
  readonly draft: Readonly<MountProfile>;
  /**
   * Changes whenever the editor begins on another draft: a new one, a selected profile, or one that an answer put
   * there. Edits and the poll keep it, so an answer that comes late can tell what was typed meanwhile.
   */
  readonly draftSession: number;
  /** Of the draft as it was after the last answer. */
  readonly preview: MountPreview;
  readonly action: ActionReport | null;
  /** An OAuth connect is waiting for the user's approval in the browser. */
  readonly oauthPending: boolean;
  readonly busy: readonly BusyKey[];
  /** Of the busy keys, those whose action has run longer than a moment and may be waiting for a mount's uploads. */
  readonly waiting: readonly BusyKey[];
  readonly pendingDelete: { id: string; name: string } | null;
  readonly toasts: readonly Toast[];
  readonly cheatsheetOpen: boolean;
  /**
   * False until the first dashboard has come, or has been waited for a while. The page draws nothing until then, so
   * that it is laid out and drawn once, with the profiles, rather than empty first.
   */
  readonly started: boolean;
  readonly agentSessionSync: AgentSessionSyncStatus;
}

let lastDraftSession = 0;

export function nextDraftSession(): number {
  return ++lastDraftSession;
}

export function initialState(): AppState {
  return {
    profiles: [],
    mounts: [],
    selectedId: null,
    draft: blankDraft(),
    draftSession: nextDraftSession(),
    preview: blankPreview(),
    action: null,
    oauthPending: false,
    busy: [],
    waiting: [],
    pendingDelete: null,
    toasts: [],
    cheatsheetOpen: false,
    started: false,
    agentSessionSync: blankSessionStatus(),
  };
}

export class AppStore {
  private readonly listeners = new Set<() => void>();

  constructor(public state: AppState) {}

  /** Returns the function that ends the subscription. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  set(changes: Partial<AppState>): void {
    this.replace({ ...this.state, ...changes });
  }

  replace(state: AppState): void {
    this.state = state;
    this.emit();
  }

  /** Notifies the listeners although the state is the same. */
  bump(): void {
    this.emit();
  }

  private emit(): void {
    for (const listener of this.listeners) listener();
  }
}

export const store = new AppStore(initialState());
