import { html, nothing, type TemplateResult } from 'lit';
import { t } from '../../i18n/language';
import { isConnected, type MountProfile, type SupportedKind } from '../../model/profile';
import { isBusy } from '../../state/busy';
import { store } from '../../state/store';
import { AppElement } from '../app-element';
import { button } from '../controls/button';
import { tag, type TagType } from '../controls/tag';

export type ConnectionState = 'disconnected' | 'ready' | 'pending' | 'connected' | 'failed';

const statusTagType: Record<ConnectionState, TagType> = {
  disconnected: 'warm-gray',
  ready: 'blue',
  pending: 'teal',
  connected: 'green',
  failed: 'red',
};

/** The part of the editor that belongs to one kind. It shows nothing for a draft of another kind. */
export abstract class ProviderPanel extends AppElement {
  protected abstract readonly kind: SupportedKind;
  protected readonly accessibleName?: string;

  protected abstract renderContent(draft: MountProfile): TemplateResult;

  override render() {
    const { draft } = store.state;
    if (draft.kind !== this.kind) return nothing;
    return html`
      <section class="gdrive-panel" aria-label=${this.accessibleName ?? nothing}>
        ${this.renderContent(draft)}
      </section>
    `;
  }

  protected renderHead(state: ConnectionState, status: string, summary?: string) {
    return html`
      <div class="gdrive-panel__head">
        <div>
          <p class="app-panel__kicker">${t(`${this.kind}.kicker`)}</p>
          <h3 class="gdrive-panel__title">${t(`${this.kind}.heading`)}</h3>
          ${summary ? note(summary) : nothing}
        </div>
        ${tag(statusTagType[state], status)}
      </div>
    `;
  }
}

/** The panel of a kind that connects from its fields alone, with no approval in the browser. */
export abstract class KeyBasedPanel extends ProviderPanel {
  protected abstract override readonly kind: 'velto' | 's3' | 'sftp';

  protected abstract renderFields(draft: MountProfile): TemplateResult;
  protected abstract canConnect(draft: MountProfile): boolean;
  protected abstract connect(): void;

  protected override renderContent(draft: MountProfile) {
    const { kind } = this;
    const connected = isConnected(draft);
    const connecting = isBusy('oauth');
    const state = connected ? 'connected' : 'ready';
    const idleLabel = connected ? 'reconnect' : 'connect';
    return html`
      ${this.renderHead(state, t(`${kind}.status.${state}`))} ${this.renderFields(draft)}
      ${connectBlock({
        label: t(`${kind}.button.${connecting ? 'connecting' : idleLabel}`),
        hint: t(`${kind}.button.helper`),
        disabled: connecting || !this.canConnect(draft),
        onClick: () => this.connect(),
      })}
    `;
  }
}

export function note(text: string) {
  return html`<p class="gdrive-panel__summary">${text}</p>`;
}

export function fieldGrid(...fields: unknown[]) {
  return html`<div class="gdrive-oauth-grid">${fields}</div>`;
}

interface ConnectOptions {
  label: string;
  hint: string;
  disabled: boolean;
  onClick: () => void;
}

export function connectBlock({ label, hint, disabled, onClick }: ConnectOptions) {
  return html`
    <div class="gdrive-panel__connect">
      ${button({ label, kind: 'primary', size: 'md', disabled, onClick })} ${note(hint)}
    </div>
  `;
}
