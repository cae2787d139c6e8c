import { html, nothing } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import { isBusy, isWaiting, uploadWaitSeconds } from '../state/busy';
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
    // A delete that has begun cannot be called back, so the dialog offers no way out until it has ended.
    const deleting = isBusy('delete');
    return modal({
      label: t('deleteConfirm.label'),
      heading: t('deleteConfirm.heading'),
      body: html`<p>${t('deleteConfirm.body', { name: pendingDelete.name })}</p>`,
      footer: html`
        ${
          deleting
            ? nothing
            : html`<cds-modal-footer-button kind="secondary" data-modal-close
                >${t('deleteConfirm.cancel')}</cds-modal-footer-button
              >`
        }
        <cds-modal-footer-button kind="danger" ?disabled=${deleting} @click=${handleConfirm}>
          ${deleteLabel(deleting)}
        </cds-modal-footer-button>
      `,
      closable: !deleting,
      onClose: handleClose,
    });
  }
}

function deleteLabel(deleting: boolean): string {
  if (isWaiting('delete')) return t('deleteConfirm.waitingForUploads', { seconds: uploadWaitSeconds });
  return t(deleting ? 'deleteConfirm.deleting' : 'deleteConfirm.confirm');
}

function handleConfirm(): void {
  void confirmDelete();
}

/** However the modal is closed, by a button, by Escape or by a click beside it, the answer is no. */
function handleClose(): void {
  cancelDelete();
}
