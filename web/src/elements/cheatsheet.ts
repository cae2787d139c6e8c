import { html, nothing } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import { closeCheatsheet } from '../state/local-actions';
import { store } from '../state/store';
import { AppElement } from './app-element';
import { modal } from './controls/modal';

@customElement('ts-cheatsheet')
export class Cheatsheet extends AppElement {
  override render() {
    if (!store.state.cheatsheetOpen) return nothing;
    return modal({
      label: t('cheatsheet.label'),
      heading: t('cheatsheet.heading'),
      body: html`
        <dl class="ts-cheatsheet">
          ${row(`${metaLabel()} + N`, t('cheatsheet.shortcuts.newDraft'))}
          ${row(`${metaLabel()} + S`, t('cheatsheet.shortcuts.save'))}
          ${row(`${metaLabel()} + R`, t('cheatsheet.shortcuts.refresh'))}
          ${row('?', t('cheatsheet.shortcuts.help'))} ${row('Esc', t('cheatsheet.shortcuts.dismiss'))}
        </dl>
      `,
      onClose: handleClose,
    });
  }
}

function handleClose(): void {
  closeCheatsheet();
}

function metaLabel(): string {
  return /Mac|iPhone|iPad/.test(navigator.platform) ? '⌘' : 'Ctrl';
}

function row(keys: string, description: string) {
  return html`
    <div class="ts-cheatsheet__row">
      <dt><kbd class="ts-kbd">${keys}</kbd></dt>
      <dd>${description}</dd>
    </div>
  `;
}
