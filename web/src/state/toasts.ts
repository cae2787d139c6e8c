import { t } from '../i18n/language';
import { translateMessage } from '../i18n/translate-message';
import type { ActionReport, DashboardPayload } from '../model/dashboard';
import { failureSentence } from './bridge';
import { store, type Toast } from './store';

/** Long enough to read a sentence that reports success. A failure or a warning stays until the user closes it. */
const passingToastLifetimeMs = 5000;
let lastToastId = 0;

function staysUntilClosed(kind: Toast['kind']): boolean {
  return kind === 'error' || kind === 'warning';
}

export function pushToast(kind: Toast['kind'], title: string, subtitle?: string, reason?: string): void {
  const toast: Toast = {
    id: ++lastToastId,
    kind,
    title,
    ...(subtitle ? { subtitle } : {}),
    ...(reason ? { reason } : {}),
  };
  // A failure or a warning stays on screen, so one that repeats, as a poll that keeps failing does, is shown once,
  // as the newest.
  const others = store.state.toasts.filter((shown) => !staysUntilClosed(kind) || !saysTheSame(shown, toast));
  store.set({ toasts: [...others, toast] });
  if (!staysUntilClosed(kind)) setTimeout(() => dismissToast(toast.id), passingToastLifetimeMs);
}

function saysTheSame(shown: Toast, toast: Toast): boolean {
  return (
    shown.kind === toast.kind &&
    shown.title === toast.title &&
    shown.subtitle === toast.subtitle &&
    shown.reason === toast.reason
  );
}

export function dismissToast(id: number): void {
  const toasts = store.state.toasts.filter((toast) => toast.id !== id);
  if (toasts.length < store.state.toasts.length) store.set({ toasts });
}

/**
 * What rclone or the system said, for a report that failed. Its first line is the cause more often than not, and
 * the core has masked any secret in it already. It is left out when it only repeats the message.
 */
function reasonOf({ success, stderr, message }: ActionReport): string | undefined {
  if (success) return undefined;
  const firstLine = stderr
    .split(/\r?\n/)
    .map((line) => line.trim())
    .find((line) => line !== '');
  return firstLine === message.trim() ? undefined : firstLine;
}

/** The core says which successes leave the user something to know; the page does not guess it from the wording. */
function kindOf({ success, asksAttention }: ActionReport): Toast['kind'] {
  if (!success) return 'error';
  return asksAttention ? 'warning' : 'success';
}

function toastForReport(report: ActionReport): void {
  pushToast(
    kindOf(report),
    translateMessage(report.message),
    t(`action.kind.${report.kind}`),
    reasonOf(report),
  );
}

export function toastForAction({ action: report }: Partial<DashboardPayload>): void {
  if (report) toastForReport(report);
}

/** The window may have been hidden when the tray's action ended, so what it had to tell waits for the user here. */
export function toastForTrayReports({ trayReports = [] }: Partial<DashboardPayload>): void {
  for (const report of trayReports) toastForReport(report);
}

/** Shows a rejected call, and records it as the last action. Its sentence is the whole of what is known. */
export function reportFailure(failure: unknown): void {
  const sentence = failureSentence(failure);
  const action: ActionReport = {
    kind: 'error',
    target: '',
    command: 'ui',
    success: false,
    stdout: '',
    stderr: sentence,
    code: -1,
    message: sentence,
    asksAttention: false,
  };
  store.set({ action });
  pushToast('error', translateMessage(sentence), t('action.kind.error'));
}
