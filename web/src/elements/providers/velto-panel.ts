import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../../i18n/language';
import { isFilled, type MountProfile } from '../../model/profile';
import { connectVelto } from '../../state/command-actions';
import { draftInput, fieldKeys } from '../controls/draft-field';
import { fieldGrid, KeyBasedPanel, note } from './provider-panel';

@customElement('ts-velto-panel')
export class VeltoPanel extends KeyBasedPanel {
  protected override readonly kind = 'velto';
  protected override readonly accessibleName = 'Velto';
  protected override readonly connect = connectVelto;

  protected override renderFields() {
    return html`
      ${note(t('velto.summary'))}
      ${fieldGrid(
        draftInput('veltoServerUrl', fieldKeys('velto.fields.serverUrl')),
        draftInput('veltoAdapterUrl', fieldKeys('velto.fields.adapterUrl')),
        draftInput('veltoTokenFile', fieldKeys('velto.fields.tokenFile')),
      )}
    `;
  }

  protected override canConnect(draft: MountProfile): boolean {
    return isFilled(draft, 'name', 'target', 'veltoAdapterUrl');
  }
}
