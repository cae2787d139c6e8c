import { i18n, initI18n, t } from '../i18n/language';
import { hasNativeBridge, listenNative } from './bridge';
import { refreshDashboard } from './command-actions';
import { store } from './store';
import { pushToast } from './toasts';

const pollIntervalMs = 5000;
/** A core that is slow to answer at the start leaves the page empty no longer than this. */
const firstDashboardPatienceMs = 1000;
let pollTimer: number | undefined;

/** The poll is how the page learns of what happens outside it, such as a mount from the tray. */
function startPolling(): void {
  pollTimer ??= window.setInterval(
    () => refreshDashboard(store.state.selectedId, { preserveDraft: true }),
    pollIntervalMs,
  );
}

function stopPolling(): void {
  window.clearInterval(pollTimer);
  pollTimer = undefined;
}

async function listenForUpdates(): Promise<void> {
  if (!hasNativeBridge()) return;
  try {
    await listenNative('velto://update-ready', (version) => {
      pushToast(
        'info',
        t('app.update.readyTitle', { version: String(version) }),
        t('app.update.readySubtitle'),
      );
    });
  } catch {
    // The update is installed whether or not the page can announce it.
  }
}

export async function boot(): Promise<void> {
  await initI18n();
  i18n.on('languageChanged', () => store.bump());
  const firstDashboard = refreshDashboard();
  await Promise.race([
    firstDashboard,
    new Promise((resolve) => setTimeout(resolve, firstDashboardPatienceMs)),
  ]);
  store.set({ started: true });
  await firstDashboard;
  startPolling();
  void listenForUpdates();
  window.addEventListener('beforeunload', stopPolling);
}
