// The store and its actions, against a shell whose answers the test gives in the order it chooses.

import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { initI18n, setLanguage } from '../../web/src/i18n/language';
import type { ActionReport } from '../../web/src/model/dashboard';
import { blankDraft, type MountProfile } from '../../web/src/model/profile';
import * as actions from '../../web/src/state/command-actions';
import { newDraft, selectProfile, updateDraft } from '../../web/src/state/local-actions';
import { initialState, store, type Toast } from '../../web/src/state/store';
import { dismissToast } from '../../web/src/state/toasts';

interface Call {
  command: string;
  args: object;
  resolve(answer: object): void;
  reject(sentence: string): void;
}

const [a, b, c] = ['a', 'b', 'c'].map((id) => blankDraft({ id, name: id, target: `/${id}` }));
let calls: Call[];

const report = (fields: Partial<ActionReport>): ActionReport => ({
  kind: 'mount',
  target: '/a',
  command: 'rclone mount',
  success: true,
  stdout: '',
  stderr: '',
  code: 0,
  message: '',
  asksAttention: false,
  ...fields,
});
const poll = () => actions.refreshDashboard(store.state.selectedId, { preserveDraft: true });
const selection = () => [store.state.selectedId, store.state.draft.name];

async function answer(index: number, payload: object): Promise<void> {
  calls[index].resolve(payload);
  await vi.advanceTimersByTimeAsync(0);
}

beforeAll(async () => {
  await initI18n();
  vi.useFakeTimers();
  const invoke = (command: string, args: object) =>
    new Promise((resolve, reject) => calls.push({ command, args, resolve, reject }));
  vi.stubGlobal('window', { veltoShell: { invoke } });
});

afterAll(() => void vi.useRealTimers());

beforeEach(() => {
  calls = [];
  store.replace({ ...initialState(), profiles: [a, b] });
  selectProfile('a');
});

test.each([
  ['a poll keeps an edit', () => updateDraft('name', 'edited'), poll, [a, b], ['a', 'edited']],
  ['a poll keeps a new draft', newDraft, poll, [a, b], [null, '']],
  ['a poll drops a profile that is gone', () => updateDraft('name', 'edited'), poll, [b], [null, '']],
  [
    'a refresh discards an edit',
    () => updateDraft('name', 'edited'),
    actions.refreshDashboard,
    [a, b],
    ['a', 'a'],
  ],
])('%s', async (_, change, load, profiles, expected) => {
  change();
  void load();
  await answer(0, { profiles });
  expect(selection()).toEqual(expected);
  expect(store.state.profiles).toEqual(profiles);
});

test.each([
  ['a selection', () => selectProfile('b'), ['b', 'typed']],
  ['a new draft', newDraft, [null, 'typed']],
])('a late poll does not undo %s', async (_, change, expected) => {
  void poll();
  change();
  updateDraft('name', 'typed');
  await answer(0, { profiles: [a, b] });
  expect(selection()).toEqual(expected);
  expect(store.state.busy).toEqual([]);
});

test('a late poll does not undo the answer to an action', async () => {
  void poll();
  void actions.saveDraft();
  const renamed = { ...a, name: 'renamed' };
  await answer(1, { profiles: [renamed, b], focusProfileId: 'a' });
  await answer(0, { profiles: [a, b] });
  expect(store.state.profiles).toEqual([renamed, b]);
});

test('a refresh is shown as busy at once, and a poll only when it is slow', async () => {
  void actions.refreshDashboard();
  expect(store.state.busy).toEqual(['refresh']);
  await answer(0, {});

  void poll();
  expect(store.state.busy).toEqual([]);
  await vi.advanceTimersByTimeAsync(1000);
  expect(store.state.busy).toEqual(['refresh']);
  await answer(1, {});
  expect(store.state.busy).toEqual([]);
});

test('mounting a new draft saves it without a toast, and mounts the id that it was given', async () => {
  newDraft();
  void actions.mountDraft();
  await answer(0, {
    profiles: [a, b, c],
    focusProfileId: 'c',
    action: { kind: 'save', success: true, message: 'Saved' },
  });
  expect(calls[1]).toMatchObject({ command: 'mount_profile', args: { id: 'c' } });

  await answer(1, {
    profiles: [c],
    action: report({ success: false, message: "Mount failed for 'c'.", stderr: 'Error: unknown flag: --x' }),
  });
  expect(store.state).toMatchObject({
    busy: [],
    profiles: [c],
    toasts: [
      {
        kind: 'error',
        title: "Mount failed for 'c'.",
        reason: 'Error: unknown flag: --x',
        subtitle: 'mount',
      },
    ],
  });
});

test.each([
  ['mountDraft', actions.mountDraft],
  ['prefetchPinnedFiles', actions.prefetchPinnedFiles],
  ['connectDropbox', actions.connectDropbox],
  ['detectS3Sources', actions.detectS3Sources],
])(
  'a refused %s sends nothing more, and changes nothing but the report and the toasts',
  async (_, action) => {
    store.set({ draft: { ...a, kind: 'dropbox', keepLocalPaths: 'x' } });
    const before = store.state;
    const done = action();
    calls[0].reject('No.');
    await done;
    expect(calls).toHaveLength(1);
    expect(store.state).toEqual({
      ...before,
      action: expect.objectContaining({ kind: 'error', success: false, message: 'No.' }),
      toasts: [{ id: expect.any(Number), kind: 'error', title: 'No.', subtitle: 'error' }],
    });
  },
);

test('an action that has nothing to act on sends nothing', async () => {
  newDraft();
  updateDraft('keepLocalPaths', ' \n ');
  const { unmountDraft, toggleAutostart, showCacheStatus, measurePinnedFiles, connectS3, confirmDelete } =
    actions;
  for (const action of [
    unmountDraft,
    toggleAutostart,
    showCacheStatus,
    measurePinnedFiles,
    connectS3,
    confirmDelete,
  ]) {
    void action();
  }
  expect(calls).toEqual([]);
});

test('a change of kind drops the connections of the other kinds, and the custom command', () => {
  store.set({ draft: { ...a, kind: 's3', s3Connected: true, sftpConnected: true, customCommand: 'x' } });
  updateDraft('kind', 'sftp');
  expect(store.state.draft).toEqual({ ...a, kind: 'sftp', sftpConnected: true });
});

test('a failure stays until it is closed, and every other toast goes after five seconds', async () => {
  void actions.saveDraft();
  await answer(0, { profiles: [a, b], action: report({ kind: 'save', message: "Saved profile 'a'." }) });
  void actions.showCacheStatus();
  await answer(1, {
    profiles: [a, b],
    action: report({ kind: 'cache', success: false, message: 'No cache.' }),
  });
  void actions.saveDraft();
  calls[2].reject('Profile name is required.');
  await vi.advanceTimersByTimeAsync(0);
  const titles = () => store.state.toasts.map(({ title }) => title);

  await vi.advanceTimersByTimeAsync(4999);
  expect(titles()).toEqual(["Saved profile 'a'.", 'No cache.', 'Profile name is required.']);
  await vi.advanceTimersByTimeAsync(1);
  expect(titles()).toEqual(['No cache.', 'Profile name is required.']);
  await vi.advanceTimersByTimeAsync(24 * 60 * 60_000);
  expect(titles()).toEqual(['No cache.', 'Profile name is required.']);

  dismissToast(store.state.toasts[0].id);
  expect(titles()).toEqual(['Profile name is required.']);
});

test.each<[string, boolean, Toast['kind'], number]>([
  [
    'Unmount completed, but rclone could not be asked about uploads, and no profile belongs to this mount to send any that wait.',
    true,
    'warning',
    24 * 60 * 60_000,
  ],
  ['A sentence that the page has never seen.', true, 'warning', 24 * 60 * 60_000],
  // The wording alone asks for nothing: the core's flag decides.
  [
    'Unmount completed, but 2 upload(s) are still waiting; they will be sent at the next mount.',
    false,
    'success',
    4999,
  ],
])(
  'a report %j with asksAttention %s makes a %s toast, which is shown for %i ms, and longer only as a warning',
  async (message, asksAttention, kind, shown) => {
    void actions.unmountDraft();
    await answer(0, { profiles: [a, b], action: report({ kind: 'unmount', message, asksAttention }) });
    await vi.advanceTimersByTimeAsync(shown);
    expect(store.state.toasts).toEqual([
      { id: expect.any(Number), kind, title: message, subtitle: 'unmount' },
    ]);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.state.toasts.length).toBe(kind === 'warning' ? 1 : 0);
  },
);

test('a poll shows what the tray had to tell, even when another answer has overtaken it', async () => {
  void poll();
  selectProfile('b');
  const trayReports = [
    report({ success: false, message: "Mount failed for 'a'.", stderr: 'Error: no such host' }),
    report({
      kind: 'unmount',
      message: 'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.',
      asksAttention: true,
    }),
  ];
  await answer(0, { profiles: [a, b], trayReports });
  expect(store.state.toasts).toEqual([
    {
      id: expect.any(Number),
      kind: 'error',
      title: "Mount failed for 'a'.",
      subtitle: 'mount',
      reason: 'Error: no such host',
    },
    { id: expect.any(Number), kind: 'warning', title: trayReports[1].message, subtitle: 'unmount' },
  ]);
  // They are not the page's own action, and the overtaken poll changes nothing else.
  expect(store.state.action).toBeNull();
  expect(selection()).toEqual(['b', 'b']);
});

test('an unmount that takes longer than a moment says that it may be waiting for uploads', async () => {
  void actions.unmountDraft();
  await vi.advanceTimersByTimeAsync(1000);
  await answer(0, { profiles: [a, b] });
  await vi.advanceTimersByTimeAsync(500);
  void actions.unmountDraft();
  // The first unmount's moment ends here, and the second one has not taken long yet.
  await vi.advanceTimersByTimeAsync(500);
  expect(store.state.waiting).toEqual([]);
  await vi.advanceTimersByTimeAsync(1500);
  expect(store.state.waiting).toEqual(['unmount']);
  await answer(1, { profiles: [a, b] });
  expect(store.state).toMatchObject({ busy: [], waiting: [] });
});

test('a failure that repeats is shown once, as the newest', async () => {
  for (const sentence of ['One.', 'Two.', 'One.']) {
    void actions.saveDraft();
    calls.at(-1)!.reject(sentence);
    await vi.advanceTimersByTimeAsync(0);
  }
  expect(store.state.toasts).toEqual([
    { id: expect.any(Number), kind: 'error', title: 'Two.', subtitle: 'error' },
    { id: expect.any(Number), kind: 'error', title: 'One.', subtitle: 'error' },
  ]);
  expect(store.state.toasts[0].id).toBeLessThan(store.state.toasts[1].id);
});

test.each<[string, Partial<ActionReport>, string | undefined]>([
  [
    'the first line of what was printed',
    { stderr: 'Error: unknown flag: --no-such-flag\nUsage:\n  rclone mount remote:path /path/to/mountpoint' },
    'Error: unknown flag: --no-such-flag',
  ],
  [
    'the first line that says anything',
    { stderr: '\r\n  fusermount3: entry for /a not found in /etc/mtab  \r\n' },
    'fusermount3: entry for /a not found in /etc/mtab',
  ],
  [
    'masked text, and markers of the texts, as they were sent',
    { stderr: "Failed to create file system for 'tessaro-a:': token = [redacted] {{name}} $t(app.lang.en)" },
    "Failed to create file system for 'tessaro-a:': token = [redacted] {{name}} $t(app.lang.en)",
  ],
  ['nothing when nothing was printed', { stderr: ' \n ' }, undefined],
  ['nothing that only repeats the message', { stderr: 'Unmount failed.\nmore' }, undefined],
  [
    'nothing for a success',
    { success: true, message: 'Unmount completed.', stderr: 'NOTICE: all is well' },
    undefined,
  ],
])('a failed report shows under its message %s', async (_, fields, reason) => {
  await setLanguage('ko');
  void actions.unmountDraft();
  const failed = report({ kind: 'unmount', success: false, message: 'Unmount failed.', ...fields });
  await answer(0, { profiles: [a, b], action: failed });
  await setLanguage('en');
  const [toast] = store.state.toasts;
  expect(toast.title).toBe(failed.success ? '언마운트가 완료되었습니다.' : '언마운트하지 못했습니다.');
  expect(toast.reason).toBe(reason);
  expect(toast.subtitle).toBe('언마운트');
});

describe('the answer to a connect', () => {
  const connected = (profile: MountProfile) => ({
    ...profile,
    kind: 'dropbox' as const,
    dropboxConnected: true,
  });
  const answerConnect = (profile: MountProfile) =>
    answer(0, {
      profiles: [profile, b],
      focusProfileId: profile.id,
      action: report({ kind: 'oauth', message: `Dropbox connected for '${profile.name}'.` }),
    });

  test.each<[string, () => void, MountProfile]>([
    ['a selected profile', () => {}, a],
    ['a new draft, which gets its id', () => newDraft(), { ...a, id: '' }],
  ])('keeps what was typed in %s meanwhile, and brings the connection', async (_, begin, sent) => {
    begin();
    store.set({ draft: { ...sent, kind: 'dropbox', name: 'before', options: '--a' } });
    void actions.connectDropbox();
    updateDraft('name', 'typed');
    void poll();
    await answer(1, { profiles: [a, b] });
    updateDraft('notes', 'more');

    await answerConnect(connected({ ...a, name: 'before', options: '--a --normalised' }));
    expect(selection()).toEqual(['a', 'typed']);
    expect(store.state.draft).toEqual(
      connected({ ...a, name: 'typed', options: '--a --normalised', notes: 'more' }),
    );
    expect(store.state.preview.mountCommand).toContain('--a --normalised');
    expect(store.state.oauthPending).toBe(false);
  });

  test('drops a connection of the kind that the user has left meanwhile', async () => {
    store.set({ draft: { ...a, kind: 'dropbox' } });
    void actions.connectDropbox();
    updateDraft('kind', 'sftp');
    await answerConnect(connected(a));
    expect(store.state.draft).toEqual({ ...a, kind: 'sftp' });
  });

  test.each([
    ['another profile was selected', () => selectProfile('b')],
    ['a new draft was begun', newDraft],
  ])('shows the connected profile as it was answered when %s meanwhile', async (_, change) => {
    store.set({ draft: { ...a, kind: 'dropbox' } });
    void actions.connectDropbox();
    change();
    updateDraft('name', 'elsewhere');
    await answerConnect(connected(a));
    expect(store.state.selectedId).toBe('a');
    expect(store.state.draft).toEqual(connected(a));
  });
});
