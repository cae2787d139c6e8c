import type { MountKind, MountProfile } from './profile';

/** The answer to `load_dashboard` and to every command that changes something. */
export interface DashboardPayload {
  profiles: MountProfile[];
  mounts: MountRecord[];
  preview: MountPreview | null;
  action: ActionReport | null;
  focusProfileId: string | null;
  agentSessionSync: AgentSessionSyncStatus;
  /**
   * What the tray's actions had to tell since the last load: failures, and successes that ask for attention. Only
   * `load_dashboard` hands them over, each once.
   */
  trayReports?: ActionReport[];
}

/** One row of the system's mount table. */
export interface MountRecord {
  source: string;
  target: string;
  fsType: string;
  raw: string;
}

/** The commands that a profile would run. */
export interface MountPreview {
  kind: MountKind;
  mountCommand: string;
  unmountCommand: string;
  warnings: string[];
}

/** The outcome of one user action. The kind "error" is the page's own, for a rejected call. */
export interface ActionReport {
  kind:
    | 'save'
    | 'delete'
    | 'mount'
    | 'unmount'
    | 'cache'
    | 'autostart'
    | 'oauth'
    | 's3'
    | 'sftp'
    | 'velto'
    | 'error';
  target: string;
  command: string;
  success: boolean;
  stdout: string;
  stderr: string;
  code: number;
  message: string;
  /** A success that leaves the user something to know, such as uploads that wait for the next mount. */
  asksAttention: boolean;
}

export type SessionState = 'notStarted' | 'inProgress' | 'needsAttention' | 'needsVerification' | 'complete';

/** The summary of the outside agent-session synchronisation run. */
export interface AgentSessionSyncStatus {
  state: SessionState;
  reportFound: boolean;
  reportReadable: boolean;
  syncRunning: boolean;
  adapterMounted: boolean;
  sourceMode: 'unknown' | 'copyOnly';
  finishedAtUtc: string | null;
  scanned: number;
  copied: number;
  wouldCopy: number;
  pendingVerification: number;
  unchanged: number;
  skipped: number;
  missingSources: number;
  preservedRemoteConflicts: number;
  copyFailures: number;
}

export function blankPreview(): MountPreview {
  return { kind: 'velto', mountCommand: '', unmountCommand: '', warnings: [] };
}

export function blankSessionStatus(): AgentSessionSyncStatus {
  return {
    state: 'notStarted',
    reportFound: false,
    reportReadable: false,
    syncRunning: false,
    adapterMounted: false,
    sourceMode: 'unknown',
    finishedAtUtc: null,
    scanned: 0,
    copied: 0,
    wouldCopy: 0,
    pendingVerification: 0,
    unchanged: 0,
    skipped: 0,
    missingSources: 0,
    preservedRemoteConflicts: 0,
    copyFailures: 0,
  };
}
