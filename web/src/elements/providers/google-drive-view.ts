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

export function canConnectGoogleDrive(draft: MountProfile): boolean {
  const secretWithoutClient =
    isFilled(draft, 'googleDriveClientSecret') && !isFilled(draft, 'googleDriveClientId');
  return isFilled(draft, 'name', 'target') && !secretWithoutClient;
}

function googleDriveFlowState(
  draft: MountProfile,
  action: ActionReport | null,
  oauthPending: boolean,
): FlowState {
  if (oauthPending) return 'pending';
  if (draft.googleDriveConnected) return 'connected';
  if (action?.kind === 'oauth' && !action.success) return 'failed';
  if (!isFilled(draft, 'name', 'target')) return 'needsBasics';
  return isFilled(draft, 'googleDriveClientId') ? 'readyCustom' : 'readyDefault';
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
  const usingCustomClient = isFilled(draft, 'googleDriveClientId');
  const folderId = draft.googleDriveRootFolderId.trim();
  const scope = draft.googleDriveScope.trim();
  const customScope = scope !== '' && scope !== 'drive';

  return {
    connectionState,
    statusKey: `googleDrive.status.${connectionState}`,
    modeKey: `googleDrive.mode.${usingCustomClient ? 'custom' : 'default'}`,
    titleKey: `googleDrive.title.${flow}`,
    summaryKey: `googleDrive.summary.${flow}`,
    connectionHintKey: connectionHintKey(flow, folderId),
    connectionHintParams: { folderId },
    actionHintKey: `googleDrive.actionHint.${customScope && !draft.googleDriveConnected ? 'advancedScope' : actionHint}`,
    actionHintParams: { scope },
    buttonLabelKey: `googleDrive.button.${button}`,
    revealAdvanced: usingCustomClient || customScope || folderId !== '',
  } as const;
}
