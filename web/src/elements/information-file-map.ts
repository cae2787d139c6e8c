import { html, nothing } from 'lit';
import { customElement, state } from 'lit/decorators.js';
import { type CloudSyncRootStatus, unsupportedSyncRootStatus } from '../model/sync-root';
import { failureSentence, invokeCommand } from '../state/bridge';
import { AppElement } from './app-element';
import { button, type ButtonOptions } from './controls/button';
import { tag } from './controls/tag';
import { fileMapDemonstration } from './file-map-demonstration';

const adapterHealthUrl = 'http://127.0.0.1:18780/health';

const actionLines = {
  register_windows_cloud_sync_root: {
    progress: 'Windows 탐색기 SyncRoot 등록 중...',
    success: 'SyncRoot 등록 성공. 탐색기 바로가기가 생성되었습니다.',
    failurePrefix: '등록 실패: ',
  },
  connect_windows_cloud_sync_root: {
    progress: 'Windows cldflt.sys 커널 미니필터 연결 중...',
    success: '커널 미니필터 연결 완료. 온디맨드 스트리밍이 활성화되었습니다.',
    failurePrefix: '연결 실패: ',
  },
  unregister_windows_cloud_sync_root: {
    progress: 'SyncRoot 등록 해제 중...',
    success: 'SyncRoot 등록이 해제되었습니다.',
    failurePrefix: '해제 실패: ',
  },
};

/**
 * The controls of the Windows Cloud Files sync root, above a fixed demonstration of a file map.
 * Its texts are the same in every language.
 */
@customElement('ts-information-file-map')
export class InformationFileMap extends AppElement {
  @state() private cloudFilterStatus: CloudSyncRootStatus | null = null;
  @state() private isOpen = false;
  @state() private actionMessage: string | null = null;
  @state() private isProcessing = false;

  override connectedCallback(): void {
    super.connectedCallback();
    void this.fetchCloudFilterStatus();
    void this.fetchAdapterSummary();
  }

  override render() {
    const status = this.cloudFilterStatus ?? unsupportedSyncRootStatus();
    const toggleLabel = this.isOpen ? '접기 ▲' : '지도 펼치기 ▼';
    return html`
      <section class="file-map-panel app-panel">
        <div class="app-panel__head">
          <div>
            <p class="app-panel__kicker">Information Perspective · Cognitive File Map</p>
            <h2 class="app-panel__heading">정보 관점 파일 지도 & Windows 동기화 엔진</h2>
          </div>
          <div class="file-map__row">
            ${statusTag(status)}
            ${button({ label: toggleLabel, kind: 'ghost', size: 'sm', onClick: this.togglePanel })}
          </div>
        </div>
        ${this.actionMessage ? html`<p class="file-map__message" role="status">${this.actionMessage}</p>` : nothing}
        ${this.isOpen ? this.renderContent(status) : nothing}
      </section>
    `;
  }

  private renderContent(status: CloudSyncRootStatus) {
    return html`
      <div class="file-map-content">
        ${status.is_supported ? this.renderControlBox(status) : nothing} ${fileMapDemonstration()}
      </div>
    `;
  }

  private renderControlBox(status: CloudSyncRootStatus) {
    return html`
      <div class="file-map__control-box">
        <p>
          <b>Windows 순정 CloudFilter 제어</b>
          <span class="file-map__path">경로: ${status.sync_root_path ?? '%USERPROFILE%\\Velto'}</span>
        </p>
        <div class="file-map__row">${this.renderControls(status)}</div>
      </div>
    `;
  }

  private renderControls({ is_registered, is_connected }: CloudSyncRootStatus) {
    const control = (label: string, kind: ButtonOptions['kind'], onClick: () => void) =>
      button({ label, kind, size: 'sm', disabled: this.isProcessing, onClick });

    if (!is_registered) return [control('SyncRoot 등록 (탐색기 연동)', 'primary', this.registerSyncRoot)];
    if (!is_connected) {
      return [
        control('미니필터 연결 (온디맨드 가동)', 'primary', this.connectSyncRoot),
        control('등록 해제', 'danger-ghost', this.unregisterSyncRoot),
      ];
    }
    // No command only disconnects, so this button unregisters as well.
    return [
      html`<span class="file-map__running">● 커널 미니필터 스트리밍 가동 중</span>`,
      control('연결 해제', 'ghost', this.unregisterSyncRoot),
    ];
  }

  private readonly togglePanel = () => {
    this.isOpen = !this.isOpen;
  };

  private readonly registerSyncRoot = () => this.runSyncRootAction('register_windows_cloud_sync_root');
  private readonly connectSyncRoot = () => this.runSyncRootAction('connect_windows_cloud_sync_root');
  private readonly unregisterSyncRoot = () => this.runSyncRootAction('unregister_windows_cloud_sync_root');

  private async runSyncRootAction(command: keyof typeof actionLines): Promise<void> {
    const { progress, success, failurePrefix } = actionLines[command];
    this.isProcessing = true;
    this.actionMessage = progress;
    try {
      await invokeCommand(command, { path: null });
      this.actionMessage = success;
      await this.fetchCloudFilterStatus();
    } catch (failure) {
      this.actionMessage = failurePrefix + failureSentence(failure);
    } finally {
      this.isProcessing = false;
    }
  }

  private async fetchCloudFilterStatus(): Promise<void> {
    this.cloudFilterStatus = await invokeCommand('get_windows_cloud_filter_status').catch(
      unsupportedSyncRootStatus,
    );
  }

  private async fetchAdapterSummary(): Promise<void> {
    // The adapter is a separate program, and it is no fault when it does not run.
    const response = await fetch(adapterHealthUrl).catch(() => null);
    if (response?.ok) this.actionMessage = null;
  }
}

function statusTag({ is_supported, is_registered, is_connected }: CloudSyncRootStatus) {
  if (!is_supported) return tag('cool-gray', 'rclone VFS (macOS/Linux)');
  if (is_connected) return tag('green', '☁️ CfApi 활성 (온디맨드)');
  return tag('blue', is_registered ? 'CfApi 등록됨 (미연결)' : 'MS Cloud Files API');
}
