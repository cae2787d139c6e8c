import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import { isConnected, type MountKind, type MountProfile } from '../model/profile';
import { newDraft, selectProfile } from '../state/local-actions';
import { store } from '../state/store';
import { AppElement } from './app-element';
import { button } from './controls/button';
import { listBox } from './controls/list-box';

const kindsWithStatus: MountKind[] = ['velto', 'googleDrive', 'dropbox', 'onedrive', 's3'];

@customElement('ts-profile-list')
export class ProfileList extends AppElement {
  override render() {
    const { profiles, selectedId } = store.state;
    const entries = profiles.map((profile) => ({
      name: profile.name,
      meta: metaText(profile),
      selected: profile.id === selectedId,
      onClick: () => selectProfile(profile.id),
    }));
    return html`
      <section class="app-panel">
        <div class="app-panel__head">
          <div>
            <p class="app-panel__kicker">${t('profileList.kicker')}</p>
            <h2 class="app-panel__heading">${t('profileList.heading')}</h2>
          </div>
          ${button({ label: t('profileList.newButton'), kind: 'ghost', size: 'sm', onClick: newDraft })}
        </div>
        <div class="app-panel__body">
          ${entries.length > 0 ? listBox(t('profileList.heading'), entries) : emptyState()}
        </div>
      </section>
    `;
  }
}

function emptyState() {
  return html`
    <div class="profile-empty" role="status" aria-live="polite">
      <p class="profile-empty__title">${t('profileList.emptyState')}</p>
      <p class="profile-empty__hint">${t('profileList.emptyHint')}</p>
    </div>
  `;
}

function metaText(profile: MountProfile): string {
  const kind = t(`editor.fields.kind.options.${profile.kind}`);
  const target = profile.target || '—';
  const status = connectionStatus(profile);
  return status
    ? t('profileList.metaCloud', { kind, status, target })
    : t('profileList.meta', { kind, target });
}

function connectionStatus(profile: MountProfile): string | undefined {
  if (!kindsWithStatus.includes(profile.kind)) return undefined;
  return t(isConnected(profile) ? 'profileList.statusConnected' : 'profileList.statusNotConnected');
}
