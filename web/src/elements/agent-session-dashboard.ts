import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import type { TextKey } from '../i18n/texts';
import type { AgentSessionSyncStatus, SessionState } from '../model/dashboard';
import { isBusy } from '../state/busy';
import { refreshDashboard } from '../state/command-actions';
import { store } from '../state/store';
import { AppElement } from './app-element';
import { button } from './controls/button';
import { tag, type TagType } from './controls/tag';

const tagTypes = new Map<SessionState, TagType>([
  ['complete', 'green'],
  ['needsAttention', 'red'],
  ['needsVerification', 'purple'],
  ['inProgress', 'blue'],
]);

/** Shows, read-only, how far the outside agent-session synchronisation has come. */
@customElement('ts-agent-session-dashboard')
export class AgentSessionDashboard extends AppElement {
  override render() {
    const status = store.state.agentSessionSync;
    const refreshing = isBusy('refresh');
    return html`
      <section class="session-sync app-panel" aria-labelledby="agent-session-sync-heading">
        <div class="app-panel__head session-sync__head">
          <div>
            <p class="app-panel__kicker">${t('sessionSync.kicker')}</p>
            <h2 id="agent-session-sync-heading" class="app-panel__heading">${t('sessionSync.heading')}</h2>
          </div>
          <div class="session-sync__head-actions">
            ${tag(tagType(status.state), stateLabel(status.state))}
            ${button({
              label: t(refreshing ? 'sessionSync.refreshing' : 'sessionSync.refresh'),
              kind: 'ghost',
              size: 'sm',
              disabled: refreshing,
              onClick: refreshDashboard,
            })}
          </div>
        </div>
        <div class="app-panel__body session-sync__body">
          <p class="session-sync__summary" role="status" aria-live="polite">
            ${t(`sessionSync.summary.${status.state}`)}
          </p>
          <dl class="session-sync__checks">${checks(status)}</dl>
          <div class="session-sync__batch">
            <div class="session-sync__batch-head">
              <h3>${t('sessionSync.recentBatch')}</h3>
              <p>${t('sessionSync.lastCompleted', { timestamp: timestamp(status.finishedAtUtc) })}</p>
            </div>
            <dl class="session-sync__metrics">${metrics(status)}</dl>
          </div>
          <p class="session-sync__policy">${t('sessionSync.policy')}</p>
          <p class="session-sync__completion">${t('sessionSync.strictCompletion')}</p>
        </div>
      </section>
    `;
  }
}

function checks(status: AgentSessionSyncStatus) {
  const runtime = status.syncRunning ? 'running' : 'idle';
  const adapter = status.adapterMounted ? 'adapterMounted' : 'adapterNotMounted';
  const source = status.sourceMode === 'copyOnly' ? 'copyOnly' : 'notAvailable';
  return [
    cell('sessionSync.checks.runtime', t(`sessionSync.values.${runtime}`)),
    cell('sessionSync.checks.adapter', t(`sessionSync.values.${adapter}`)),
    cell('sessionSync.checks.source', t(`sessionSync.values.${source}`)),
    cell('sessionSync.checks.verification', verificationText(status)),
  ];
}

function metrics(status: AgentSessionSyncStatus) {
  return [
    cell('sessionSync.metrics.scanned', count(status.scanned)),
    cell('sessionSync.metrics.copied', count(status.copied)),
    cell('sessionSync.metrics.unchanged', count(status.unchanged)),
    cell('sessionSync.metrics.pending', count(status.pendingVerification)),
    cell('sessionSync.metrics.remaining', count(status.skipped)),
    cell('sessionSync.metrics.missing', count(status.missingSources)),
    cell('sessionSync.metrics.preservedConflicts', count(status.preservedRemoteConflicts)),
    cell('sessionSync.metrics.failures', count(status.copyFailures)),
  ];
}

function cell(labelKey: TextKey, value: string) {
  return html`<div>
    <dt>${t(labelKey)}</dt>
    <dd>${value}</dd>
  </div>`;
}

function stateLabel(state: SessionState): string {
  return t(`sessionSync.state.${state}`);
}

function tagType(state: SessionState): TagType {
  return tagTypes.get(state) ?? 'warm-gray';
}

function verificationText({ pendingVerification }: AgentSessionSyncStatus): string {
  return pendingVerification > 0
    ? t('sessionSync.values.verificationPending', { count: pendingVerification })
    : t('sessionSync.values.verificationClear');
}

// Numbers and dates follow the system's locale, not the language chosen for the page.

function count(value: number): string {
  return value.toLocaleString();
}

function timestamp(finishedAtUtc: string | null): string {
  if (!finishedAtUtc) return t('sessionSync.values.notAvailable');
  const date = new Date(finishedAtUtc);
  if (Number.isNaN(date.getTime())) return finishedAtUtc;
  return date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}
