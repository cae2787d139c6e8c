import { t } from '../i18n/language';
import { translateMessage } from '../i18n/translate-message';
import type { ActionReport, DashboardPayload } from '../model/dashboard';
import { failureSentence } from './bridge';
import { store, type Toast } from './store';

const toastLifetimeMs = 5000;
let lastToastId = 0;

export function pushToast(kind: Toast['kind'], title: string, subtitle?: string): void {
  const toast: Toast = { id: ++lastToastId, kind, title, ...(subtitle ? { subtitle } : {}) };
  store.set({ toasts: [...store.state.toasts, toast] });
  setTimeout(() => dismissToast(toast.id), toastLifetimeMs);
}

export function dismissToast(id: number): void {
  const toasts = store.state.toasts.filter((toast) => toast.id !== id);
  if (toasts.length < store.state.toasts.length) store.set({ toasts });
}

function toastForReport({ success, message, kind }: ActionReport): void {
  pushToast(success ? 'success' : 'error', translateMessage(message), t(`action.kind.${kind}`));
}

export function toastForAction(answer: DashboardPayload): void {
  if (answer.action) toastForReport(answer.action);
}

/** Shows a rejected call, and records it as the last action. */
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
  };
  store.set({ action });
  toastForReport(action);
}
