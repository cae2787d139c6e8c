import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../../i18n/language';
import type { MountProfile } from '../../model/profile';
import { connectGoogleDrive } from '../../state/command-actions';
import { store } from '../../state/store';
import { button } from '../controls/button';
import { draftInput, fieldKeys } from '../controls/draft-field';
import { canConnectGoogleDrive, googleDriveConnectionView } from './google-drive-view';
import { fieldGrid, note, ProviderPanel } from './provider-panel';

@customElement('ts-google-drive-panel')
export class GoogleDrivePanel extends ProviderPanel {
  protected override readonly kind = 'googleDrive';

  protected override renderContent(draft: MountProfile) {
    const { action, oauthPending } = store.state;
    const view = googleDriveConnectionView(draft, action, oauthPending);
    return html`
      ${this.renderHead(view.connectionState, t(view.statusKey), t(view.summaryKey))}
      <div class="gdrive-simple-flow">
        <div class="gdrive-simple-flow__copy">
          <p class="gdrive-simple-flow__label">${t(view.modeKey)}</p>
          <h4 class="gdrive-simple-flow__title">${t(view.titleKey)}</h4>
          ${note(t(view.connectionHintKey, view.connectionHintParams))}
        </div>
        <div class="gdrive-simple-flow__action">
          ${button({
            label: t(view.buttonLabelKey),
            kind: 'primary',
            size: 'md',
            disabled: oauthPending || !canConnectGoogleDrive(draft),
            onClick: connectGoogleDrive,
          })}
          ${note(t(view.actionHintKey, view.actionHintParams))}
        </div>
      </div>
      <details class="gdrive-advanced" ?open=${view.revealAdvanced}>
        <summary>${t('googleDrive.advanced.summary')}</summary>
        <div class="gdrive-advanced__body">
          ${note(t('googleDrive.advanced.copy'))}
          ${fieldGrid(
            draftInput('googleDriveClientId', fieldKeys('googleDrive.advanced.fields.clientId')),
            draftInput('googleDriveClientSecret', fieldKeys('googleDrive.advanced.fields.clientSecret')),
            draftInput('googleDriveScope', fieldKeys('googleDrive.advanced.fields.scope')),
            draftInput('googleDriveRootFolderId', fieldKeys('googleDrive.advanced.fields.rootFolderId')),
          )}
        </div>
      </details>
    `;
  }
}
