import { html, nothing } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import { isBusy } from '../state/busy';
import { confirmDelete } from '../state/command-actions';
import { cancelDelete } from '../state/local-actions';
import { store } from '../state/store';
import { AppElement } from './app-element';
import { modal } from './controls/modal';

@customElement('ts-delete-confirm')
export class DeleteConfirm extends AppElement {
  override render() {
    const { pendingDelete } = store.state;
    if (!pendingDelete) return nothing;
    const deleting = isBusy('delete');
    return modal({
      label: t('deleteConfirm.label'),
      heading: t('deleteConfirm.heading'),
      body: html`<p>${t('deleteConfirm.body', { name: pendingDelete.name })}</p>`,
      footer: html`
        <cds-modal-footer-button kind="secondary" data-modal-close
          >${t('deleteConfirm.cancel')}</cds-modal-footer-button
        >
        <cds-modal-footer-button kind="danger" ?disabled=${deleting} @click=${handleConfirm}>
          ${t(deleting ? 'deleteConfirm.deleting' : 'deleteConfirm.confirm')}
        </cds-modal-footer-button>
      `,
      onClose: handleClose,
    });
  }
}

function handleConfirm(): void {
  void confirmDelete();
}

/** However the modal is closed, by a button, by Escape or by a click beside it, the answer is no. */
function handleClose(): void {
  cancelDelete();
}
