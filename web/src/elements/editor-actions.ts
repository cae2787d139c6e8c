import { html } from 'lit';
import { t } from '../i18n/language';
import type { TextKey } from '../i18n/texts';
import { isConnected, isFilled, isSupportedKind, type MountProfile } from '../model/profile';
import { isBusy, isWaiting, uploadWaitSeconds } from '../state/busy';
import {
  measurePinnedFiles,
  mountDraft,
  prefetchPinnedFiles,
  refreshRemoteView,
  saveDraft,
  showCacheStatus,
  unmountDraft,
  warmRemoteListing,
} from '../state/command-actions';
import { requestDelete } from '../state/local-actions';
import type { AppState } from '../state/store';
import { button, type ButtonOptions } from './controls/button';

/**
 * The buttons that share a busy key share their look, and what they read while it is held, and once it has been held
 * longer than a moment. The delete dialog says that for a delete.
 */
interface Family {
  kind: ButtonOptions['kind'];
  busyLabelKey: TextKey;
  waitingLabelKey?: TextKey;
}

const families: Record<'save' | 'mount' | 'unmount' | 'cache' | 'delete', Family> = {
  save: { kind: 'primary', busyLabelKey: 'editor.actions.saving' },
  mount: {
    kind: 'tertiary',
    busyLabelKey: 'editor.actions.mounting',
    waitingLabelKey: 'editor.actions.sendingLeftUploads',
  },
  unmount: {
    kind: 'ghost',
    busyLabelKey: 'editor.actions.unmounting',
    waitingLabelKey: 'editor.actions.waitingForUploads',
  },
  cache: { kind: 'ghost', busyLabelKey: 'editor.actions.cacheWorking' },
  delete: { kind: 'danger', busyLabelKey: 'editor.actions.delete' },
};

/** The editor's action bar. */
export function editorActions({ draft, mounts }: AppState) {
  const saved = draft.id !== '';
  const mounted = mounts.some(({ target }) => target === draft.target);
  const cacheReady = isSupportedKind(draft.kind) && saved && mounted;
  const keepLocalReady = cacheReady && isFilled(draft, 'keepLocalPaths');
  return html`
    <div class="editor-actions">
      ${[
        action('save', 'editor.actions.save', saveDraft),
        action('mount', mountButtonLabelKey(draft), mountDraft, canMount(draft)),
        action('unmount', 'editor.actions.unmount', unmountDraft, isFilled(draft, 'target')),
        action('cache', 'editor.actions.refreshRemote', refreshRemoteView, cacheReady),
        action('cache', 'editor.actions.warmListing', warmRemoteListing, cacheReady),
        action('cache', 'editor.actions.cacheStatus', showCacheStatus, cacheReady),
        action('cache', 'editor.actions.prefetchPinned', prefetchPinnedFiles, keepLocalReady),
        action('cache', 'editor.actions.measurePinned', measurePinnedFiles, keepLocalReady),
        action('delete', 'editor.actions.delete', requestDelete, saved),
      ]}
    </div>
  `;
}

function action(family: keyof typeof families, labelKey: TextKey, onClick: () => void, ready = true) {
  const { kind, busyLabelKey, waitingLabelKey } = families[family];
  const busy = isBusy(family);
  const label =
    waitingLabelKey && isWaiting(family)
      ? t(waitingLabelKey, { seconds: uploadWaitSeconds })
      : t(busy ? busyLabelKey : labelKey);
  return button({ label, kind, disabled: busy || !ready, onClick });
}

function canMount(draft: MountProfile): boolean {
  if (draft.kind === 's3' && !isFilled(draft, 's3Bucket')) return false;
  if (draft.kind === 'sftp' && !isFilled(draft, 'sftpHost')) return false;
  return isFilled(draft, 'target') && isConnected(draft);
}

function mountButtonLabelKey(draft: MountProfile): TextKey {
  switch (draft.kind) {
    case 'googleDrive':
      return isConnected(draft) ? 'editor.actions.mountGoogleDrive' : 'editor.actions.mountNeedsConnect';
    case 'velto':
      return isConnected(draft) ? 'editor.actions.mountVelto' : 'editor.actions.mountNeedsVeltoConnect';
    default:
      return 'editor.actions.mount';
  }
}
