import { html } from 'lit';
import { webSite } from '../../../settings.json';

/** Made-up figures. Like the two storage figures below, they are measured nowhere. */
const summary = { inbox: 12, active: 1420, library: 4810, archive: 25326, nodes: 31568, edges: 67487 };

export function fileMapDemonstration() {
  const { inbox, active, library, archive, nodes, edges } = summary;
  return html`
    <div class="file-map__cards">
      ${card('local', '💾 로컬 디스크 (Hot Local)', '160.1 GB 여유', '● 16개 AI 활성 세션 및 코어 보호 중')}
      ${card('cloud', '🧊 Velto 클라우드 (Cold Vault)', '+104.2 GB 절감', '● 온디맨드 0바이트 스텁 승격 완료')}
    </div>
    <div>
      <h3 class="file-map__zones-title">게슈탈트 4대 인지 구역 분포</h3>
      <div class="file-map__zones">
        ${zone('inbox', `00_Inbox: ${inbox}개 항목`)}
        ${zone('active', `01_Active: ${active.toLocaleString()}개 파일 (작업 집중)`)}
        ${zone('library', `02_Library: ${library.toLocaleString()}개 표준 지식`)}
        ${zone('archive', `03_Archive: ${archive.toLocaleString()}개 온디맨드`)}
      </div>
    </div>
    <div class="file-map__network">
      <p>
        🌐 전역 온톨로지 연결망: <b>${nodes.toLocaleString()}</b> 노드 · <b>${edges.toLocaleString()}</b> 엣지
      </p>
      <a href=${webSite} target="_blank" rel="noopener noreferrer">웹 캔버스에서 크게 보기 ↗</a>
    </div>
  `;
}

function card(place: 'local' | 'cloud', label: string, figure: string, note: string) {
  return html`
    <div class="file-map__card file-map__card--${place}">
      <p class="file-map__card-label">${label}</p>
      <p class="file-map__card-figure">${figure}</p>
      <p class="file-map__card-note">${note}</p>
    </div>
  `;
}

function zone(name: 'inbox' | 'active' | 'library' | 'archive', text: string) {
  return html`<span class="file-map__zone file-map__zone--${name}">${text}</span>`;
}
