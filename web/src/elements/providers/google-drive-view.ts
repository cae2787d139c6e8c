import type { TextKey } from '../../i18n/texts';
import type { ActionReport } from '../../model/dashboard';
import { isFilled, type MountProfile } from '../../model/profile';

type FlowState = 'needsBasics' | 'readyDefault' | 'readyCustom' | 'pending' | 'connected' | 'failed';

const flows = {
  needsBasics: { connectionState: 'disconnected', actionHint: 'default', button: 'default' },
  readyDefault: { connectionState: 'ready', actionHint: 'default', button: 'default' },
  readyCustom: { connectionState: 'ready', actionHint: 'default', button: 'default' },
  pending: { connectionState: 'pending', actionHint: 'pending', button: 'pending' },
  connected: { connectionState: 'connected', actionHint: 'connected', button: 'connected' },
  failed: { connectionState: 'failed', actionHint: 'failed', button: 'default' },
} as const;

function hasBasics(draft: MountProfile): boolean {
  return isFilled(draft, 'name', 'target');
}

function usingCustomClient(draft: MountProfile): boolean {
  return isFilled(draft, 'googleDriveClientId');
}

/** A report does not name its provider, so a failed Dropbox or OneDrive connect counts too. */
function lastOauthFailed(action: ActionReport | null): boolean {
  return action?.kind === 'oauth' && !action.success;
}

export function canConnectGoogleDrive(draft: MountProfile): boolean {
  const secretWithoutClient = isFilled(draft, 'googleDriveClientSecret') && !usingCustomClient(draft);
  return hasBasics(draft) && !secretWithoutClient;
}

function googleDriveFlowState(
  draft: MountProfile,
  action: ActionReport | null,
  oauthPending: boolean,
): FlowState {
  if (oauthPending) return 'pending';
  if (draft.googleDriveConnected) return 'connected';
  if (lastOauthFailed(action)) return 'failed';
  if (!hasBasics(draft)) return 'needsBasics';
  return usingCustomClient(draft) ? 'readyCustom' : 'readyDefault';
}

function connectionHintKey(flow: FlowState, folderId: string): TextKey {
  if (flow !== 'connected') return `googleDrive.connectionHint.${flow}`;
  return `googleDrive.connectionHint.${folderId ? 'connectedScoped' : 'connectedUnscoped'}`;
}

/** All that the Google Drive panel says about a draft. */
export function googleDriveConnectionView(
  draft: MountProfile,
  action: ActionReport | null,
  oauthPending: boolean,
) {
  const flow = googleDriveFlowState(draft, action, oauthPending);
  const { connectionState, actionHint, button } = flows[flow];
  const folderId = draft.googleDriveRootFolderId.trim();
  const scope = draft.googleDriveScope.trim();
  const customScope = scope !== '' && scope !== 'drive';

  return {
    connectionState,
    statusKey: `googleDrive.status.${connectionState}`,
    modeKey: `googleDrive.mode.${usingCustomClient(draft) ? 'custom' : 'default'}`,
    titleKey: `googleDrive.title.${flow}`,
    summaryKey: `googleDrive.summary.${flow}`,
    connectionHintKey: connectionHintKey(flow, folderId),
    connectionHintParams: { folderId },
    actionHintKey: `googleDrive.actionHint.${customScope && !draft.googleDriveConnected ? 'advancedScope' : actionHint}`,
    actionHintParams: { scope },
    buttonLabelKey: `googleDrive.button.${button}`,
    revealAdvanced: usingCustomClient(draft) || customScope || folderId !== '',
  } as const;
}
