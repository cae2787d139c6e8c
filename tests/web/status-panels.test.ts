// What the page shows of states that only the native side can report, played here by a scripted shell.

import { expect, test } from 'vitest';
import { blankSessionStatus } from '../../web/src/model/dashboard';
import { blankDraft } from '../../web/src/model/profile';
import { expectEnabled, expectText, openPage } from '../support/browser';

/** The WCAG contrast ratio of two colours of the form "rgb(r, g, b)". */
function contrast(colours: string[]): number {
  const linear = (level: number) => (level <= 0.04045 ? level / 12.92 : ((level + 0.055) / 1.055) ** 2.4);
  const luminances = colours.map((colour) => {
    const [red, green, blue] = colour.match(/\d+/g)!.map((level) => linear(Number(level) / 255));
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
  });
  return (Math.max(...luminances) + 0.05) / (Math.min(...luminances) + 0.05);
}

test('the session panel follows the poll, also after a first load that failed', async () => {
  let agentSessionSync: object | undefined;
  const velto = await openPage({
    backend() {
      if (!agentSessionSync) throw new Error('constructor');
      return { agentSessionSync };
    },
  });
  const panel = velto.page.locator('.session-sync');
  expect(await velto.takeToast()).toBe('error | constructor | error');
  await expectText(panel.locator('cds-tag[type=warm-gray]')).toBe('No report');

  const counts = { scanned: 9262, pendingVerification: 3, skipped: 7, wouldCopy: 5 };
  agentSessionSync = {
    ...blankSessionStatus(),
    ...counts,
    state: 'needsVerification',
    finishedAtUtc: '2026-08-02T11:15:50Z',
  };
  await velto.waitFiveSeconds();
  await expectText(panel.locator('cds-tag[type=purple]')).toBe('Verification pending');
  await expectText(panel.locator('dd')).toBe(
    'Idle | Mount not detected | Not available | 3 pending | 9,262 | 0 | 0 | 3 | 7 | 0 | 0 | 0',
  );
  await expectText(panel).toContain('Last completed: Aug 2, 2026, 11:15 AM');

  agentSessionSync = { ...agentSessionSync, finishedAtUtc: 'soon' };
  await velto.waitFiveSeconds();
  await expectText(panel).toContain('Last completed: soon');
});

test('the file-map panel registers, connects and unregisters the sync root', async () => {
  const status = { is_supported: true, is_registered: false, is_connected: false, sync_root_path: null };
  const velto = await openPage({
    backend(command) {
      if (command === 'register_windows_cloud_sync_root') status.is_registered = true;
      if (command === 'connect_windows_cloud_sync_root') status.is_connected = true;
      if (command === 'unregister_windows_cloud_sync_root') throw new Error('Access is denied.');
      return command === 'get_windows_cloud_filter_status' ? status : {};
    },
  });
  const panel = velto.page.locator('.file-map-panel');
  await velto.button('지도 펼치기 ▼').click();
  await expectText(panel).toContain('경로: %USERPROFILE%\\Velto');

  for (const [button, tag, line] of [
    ['SyncRoot 등록 (탐색기 연동)', 'CfApi 등록됨 (미연결)', 'SyncRoot 등록 성공.'],
    ['미니필터 연결 (온디맨드 가동)', '☁️ CfApi 활성 (온디맨드)', '커널 미니필터 연결 완료.'],
    ['연결 해제', '☁️ CfApi 활성 (온디맨드)', '해제 실패: Access is denied.'],
  ]) {
    await velto.button(button).click();
    await expectText(panel.getByRole('status')).toContain(line);
    await expectText(panel.locator('cds-tag')).toBe(tag);
  }
  await expectEnabled(velto.button('연결 해제')).toBe(true);
});

test('every text of the file-map panel stands out from its ground', async () => {
  const status = { is_supported: true, is_registered: true, is_connected: true };
  const velto = await openPage({
    backend: (command) => (command === 'get_windows_cloud_filter_status' ? status : {}),
  });
  await velto.button('지도 펼치기 ▼').click();
  await velto.button('연결 해제').click();
  await expectText(velto.page.locator('.file-map__message')).toContain('해제되었습니다');

  const texts = await velto.page.locator('.file-map-panel :is(h2, h3, p, span, a)').evaluateAll((elements) =>
    elements.map((element) => {
      let ground = element;
      while (getComputedStyle(ground).backgroundColor === 'rgba(0, 0, 0, 0)') {
        ground = ground.parentElement ?? ((ground.getRootNode() as ShadowRoot).host as HTMLElement);
      }
      const colours = [getComputedStyle(element).color, getComputedStyle(ground).backgroundColor];
      return { text: element.textContent, colours };
    }),
  );
  expect(texts.length).toBeGreaterThan(15);
  expect(texts.filter(({ colours }) => contrast(colours) < 4.5)).toEqual([]);
});

test('a stored profile of a kind that cannot be mounted is still shown', async () => {
  const velto = await openPage({
    backend: () => ({ profiles: [blankDraft({ id: 'old', name: 'Old', kind: 'smb' })] }),
  });
  await expectText(velto.profiles).toBe('Old smb · —');
  await expectText(velto.dropdown('Kind')).toBe('smb');
  await expectText(velto.panelStatus).toBe('');
  await expectEnabled(velto.button('Mount')).toBe(false);
});

test('an installed update is announced', async () => {
  const velto = await openPage({ backend: () => ({}) });
  await velto.page.evaluate(() =>
    dispatchEvent(new CustomEvent('velto://update-ready', { detail: '1.2.3' })),
  );
  expect(await velto.takeToast()).toBe('info | Velto Desktop 1.2.3 is ready | Restart to apply');
});
