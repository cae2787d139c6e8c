import '@carbon/web-components/es/components/accordion/accordion-item.js';
import '@carbon/web-components/es/components/accordion/accordion.js';
import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../../i18n/language';
import { isConnected, isFilled, type MountProfile } from '../../model/profile';
import { connectDropbox, connectOnedrive } from '../../state/command-actions';
import { store } from '../../state/store';
import { draftInput, fieldKeys } from '../controls/draft-field';
import { connectBlock, fieldGrid, note, ProviderPanel } from './provider-panel';

/** The panel of a kind that connects by one sign-in in the browser, optionally with the user's own client. */
abstract class SignInPanel extends ProviderPanel {
  protected abstract override readonly kind: 'dropbox' | 'onedrive';

  protected abstract connect(): void;

  protected override renderContent(draft: MountProfile) {
    const { kind } = this;
    const state = connectionState(draft);
    const customClient = isFilled(draft, `${kind}ClientId`);
    const readyFlow = customClient ? 'readyCustom' : 'readyDefault';
    const flow = state === 'ready' ? readyFlow : state;
    return html`
      ${this.renderHead(state, t(`${kind}.status.${state}`))}
      <div class="gdrive-panel__head">
        <div>
          <p class="app-panel__kicker">${t(`${kind}.mode.${customClient ? 'custom' : 'default'}`)}</p>
          <h4 class="gdrive-panel__title">${t(`${kind}.title.${flow}`)}</h4>
          ${note(t(`${kind}.summary.${flow}`))}
        </div>
      </div>
      <cds-accordion>
        <cds-accordion-item ?open=${customClient}>
          <span slot="title">${t(`${kind}.advanced.summary`)}</span>
          <div class="gdrive-advanced__body">
            ${note(t(`${kind}.advanced.copy`))}
            ${fieldGrid(
              draftInput(`${kind}ClientId`, fieldKeys(`${kind}.advanced.fields.clientId`)),
              draftInput(`${kind}ClientSecret`, fieldKeys(`${kind}.advanced.fields.clientSecret`)),
            )}
          </div>
        </cds-accordion-item>
      </cds-accordion>
      ${connectBlock({
        label: t(`${kind}.button.${state === 'ready' ? 'default' : state}`),
        hint: t(`${kind}.actionHint.${state}`),
        disabled: store.state.oauthPending,
        onClick: () => this.connect(),
      })}
    `;
  }
}

function connectionState(draft: MountProfile): 'connected' | 'pending' | 'ready' {
  if (isConnected(draft)) return 'connected';
  return store.state.oauthPending ? 'pending' : 'ready';
}

@customElement('ts-dropbox-panel')
export class DropboxPanel extends SignInPanel {
  protected override readonly kind = 'dropbox';
  protected override readonly accessibleName = 'Dropbox';
  protected override readonly connect = connectDropbox;
}

@customElement('ts-onedrive-panel')
export class OnedrivePanel extends SignInPanel {
  protected override readonly kind = 'onedrive';
  protected override readonly accessibleName = 'OneDrive';
  protected override readonly connect = connectOnedrive;
}
