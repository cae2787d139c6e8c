import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { resources } from '../../web/src/i18n/texts';
import { invokePreviewCommand } from '../../web/src/preview/backend';
import { expectFocused, expectText, expectValue, openPage } from '../support/browser';

/** The page on a clock that stands still, with a backend that holds the first dashboard until it is let go. */
async function openWithDashboardHeld() {
  let asked = false;
  let answer = () => {};
  const answered = new Promise<void>((resolve) => (answer = resolve));
  const velto = await openPage({
    backend: async (command, args) => {
      if (command === 'load_dashboard' && !asked) {
        asked = true;
        await answered;
      }
      return invokePreviewCommand(command, args);
    },
    waitForDashboard: false,
    clockPaused: true,
  });
  await expect.poll(() => asked).toBe(true);
  const list = velto.page.locator('ts-profile-list');
  return { velto, list, answer };
}

test('the page is drawn once, with the dashboard, when it comes within a second', async () => {
  const { velto, list, answer } = await openWithDashboardHeld();
  await velto.page.clock.runFor(999);
  expect(await list.count()).toBe(0);
  answer();
  await list.waitFor();
  // Drawn first with the dashboard, and not empty before it: no timer has let the page give up on it.
  expect(await velto.profiles.count()).toBe(4);
  await velto.loaded();
});

test('the page is drawn after a second without the dashboard, and fills when it comes', async () => {
  const { velto, list, answer } = await openWithDashboardHeld();
  await velto.page.clock.runFor(999);
  expect(await list.count()).toBe(0);
  await velto.page.clock.runFor(1);
  await list.waitFor();
  expect(await velto.profiles.count()).toBe(0);
  answer();
  await velto.loaded();
  expect(await velto.profiles.count()).toBe(4);
});

test('the shortcuts work from inside a field, where a question mark is typed', async () => {
  const velto = await openPage();
  const { keyboard } = velto.page;
  await velto.field('Name').fill('Why');
  await keyboard.press('Shift+Slash');
  await keyboard.press('Control+Shift+S');
  expect(await velto.takeToast()).toBe("success | Saved profile 'Why?'. | save");

  await keyboard.type('unsaved');
  await keyboard.press('Control+r');
  await expectValue(velto.field('Name')).toBe('Why?');
  await keyboard.press('Control+n');
  await expectValue(velto.field('Name')).toBe('');
  await expectText(velto.selectedProfile).toBe('');
});

test('the shortcut list opens on a question mark, and gives the focus back when it closes', async () => {
  const velto = await openPage();
  await velto.button('New').press('?');
  await expectText(velto.modal.locator('kbd')).toBe('Ctrl + N | Ctrl + S | Ctrl + R | ? | Esc');
  await expectFocused(velto.modal.locator('cds-modal-close-button')).toBe(true);
  await velto.page.keyboard.press('Escape');
  await expectText(velto.modal).toBe('');
  await expectFocused(velto.button('New')).toBe(true);
});

test('a profile is deleted only when the user confirms', async () => {
  const velto = await openPage();
  const { keyboard, mouse } = velto.page;
  for (const cancel of [
    () => keyboard.press('Enter'),
    () => keyboard.press('Escape'),
    () => mouse.click(5, 5),
  ]) {
    await velto.button('Delete').click();
    await expectText(velto.modal).toContain(
      "removes the profile 'Object Archive' and its saved configuration",
    );
    await expectFocused(velto.button('Cancel')).toBe(true);
    await cancel();
    await expectText(velto.modal).toBe('');
  }

  await velto.button('Delete').click();
  expect(await velto.act('Delete profile')).toBe(
    "success | Deleted profile 'profile-object-archive'. | delete",
  );
  await expectText(velto.modal).toBe('');
  expect(await velto.profiles.count()).toBe(3);
});

test('closing one toast leaves the others, which go after five seconds', async () => {
  const velto = await openPage();
  await velto.page.clock.pauseAt(Date.now() + 60_000);
  for (const name of ['One', 'Two', 'Three']) {
    await velto.field('Name').fill(name);
    await velto.page.keyboard.press('Control+s');
    await velto.page.clock.runFor(100);
  }
  await velto.toasts.nth(1).getByRole('button', { name: 'Close' }).click();
  const titles = velto.toasts.locator('.ts-toast__title:visible');
  await expectText(titles).toBe("Saved profile 'One'. | Saved profile 'Three'.");

  await velto.page.clock.runFor(4800);
  await expectText(titles).toBe("Saved profile 'Three'.");
  await velto.page.clock.runFor(200);
  await expectText(titles).toBe('');
});

test('a change of language reaches every control at once, and is remembered', async () => {
  const velto = await openPage();
  await velto.choose('Language', '한국어');
  await expectText(velto.dropdown('조절 모드')).toBe('균형');
  await expectText(velto.toggle('컴퓨터 상태에 맞춰 조절')).toContain('켜짐');
  await expectText(velto.profiles.first()).toContain('s3 · 연결됨');
  expect(await velto.act('프로파일 저장')).toBe(
    "success | 프로파일 'Object Archive'을(를) 저장했습니다. | 저장",
  );
  await velto.button('삭제').click();
  await velto.modal.locator('cds-modal-close-button', { has: velto.button('닫기') }).click();
  await expectText(velto.modal).toBe('');

  await velto.page.reload();
  await expectText(velto.dropdown('언어')).toBe('한국어');
});

test.each<[string, Record<string, string>, string, Record<string, string>]>([
  ['ko-KR', {}, '한국어', { 'velto.lang': 'ko' }],
  ['de', {}, 'English', { 'velto.lang': 'en' }],
  ['en-US', { 'tesrow.lang': 'ko' }, '한국어', { 'velto.lang': 'ko' }],
  [
    'ko-KR',
    { 'velto.lang': 'en', 'tesrow.lang': 'ko' },
    'English',
    { 'velto.lang': 'en', 'tesrow.lang': 'ko' },
  ],
])('a %s browser that has stored %j starts in %s', async (locale, stored, language, storedAfter) => {
  const { page } = await openPage({ locale, localStorage: stored });
  await expectText(page.locator('ts-language-switcher').getByRole('combobox')).toBe(language);
  expect(await page.evaluate(() => ({ ...localStorage }))).toEqual(storedAfter);
});

test.each([1520, 1180, 900])('nothing sticks out of a window %i wide', async (width) => {
  const velto = await openPage();
  await velto.page.setViewportSize({ width, height: 760 });
  await velto.fill({ Name: 'n'.repeat(200), Target: 't'.repeat(200) });
  await velto.act('Save profile');
  const overflowing = await velto.page
    .locator('html, .app-header, .app-panel, .app-panel__body, .cds--tag__label')
    .evaluateAll((boxes) =>
      boxes.filter((box) => box.scrollWidth > box.clientWidth).map((box) => box.className),
    );
  expect(overflowing).toEqual([]);
});

/**
 * Whether each toast can be seen whole, its top and its bottom, within the notifications' room and the window, if need
 * be by scrolling the room; whether its texts stick out; and the characters after which their lines break.
 */
function layoutOfToasts(page: Page) {
  return page.locator('cds-toast-notification').evaluateAll((toasts) =>
    toasts.map((toast) => {
      const room = toast.closest('.ts-toast-stack')!.getBoundingClientRect();
      // Its edge, once the room has scrolled it into view, is within the room, and the room within the window.
      const seenAt = (block: 'start' | 'end') => {
        toast.scrollIntoView({ block });
        const box = toast.getBoundingClientRect();
        const edge = block === 'start' ? box.top : box.bottom;
        return (
          box.left >= Math.max(room.left, 0) &&
          box.right <= Math.min(room.right, innerWidth) &&
          edge >= room.top - 1 &&
          edge <= Math.min(room.bottom, innerHeight) + 1
        );
      };
      const whole = seenAt('start') && seenAt('end');
      const texts = [...toast.querySelectorAll('.ts-toast__title, .ts-toast__reason')].map((element) => {
        const text = element.textContent!;
        const range = document.createRange();
        const breaksAfter: string[] = [];
        let [lastTop, last] = [-1, ''];
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (let index = 0; index < node.textContent!.length; index += 1) {
            range.setStart(node, index);
            range.setEnd(node, index + 1);
            const { top } = range.getBoundingClientRect();
            if (last && top > lastTop + 1) breaksAfter.push(last);
            [lastTop, last] = [top, node.textContent![index]];
          }
        }
        return { text, sticksOut: element.scrollWidth > element.clientWidth, breaksAfter };
      });
      return { whole, texts };
    }),
  );
}

test.each([
  [1520, 'en'],
  [1180, 'ko'],
  [900, 'en'],
  [900, 'ko'],
] as const)('in a window %i wide, a long failure in %s is read whole', async (width, language) => {
  const reason = `/usr/bin/fusermount3: failed to unmount /home/someone/${'a-folder-whose-name-goes-on'.repeat(6)}/Drive: Device or resource busy`;
  const velto = await openPage({
    locale: language,
    async backend(command, args) {
      if (command === 'save_profile') {
        throw new Error('Velto local adapter remote is missing from the app config. Reconnect Velto first.');
      }
      if (command !== 'unmount_target') return invokePreviewCommand(command, args);
      const action = {
        kind: 'unmount',
        success: false,
        stderr: `${reason}\nmore`,
        message: 'Unmount failed.',
      };
      return { ...((await invokePreviewCommand('load_dashboard')) as object), action };
    },
  });
  await velto.page.setViewportSize({ width, height: 760 });
  const { actions } = resources[language].translation.editor;
  await velto.button(actions.save).click();
  await velto.button(actions.unmount).click();
  await expectText(velto.toasts.locator('.ts-toast__reason')).toBe(reason);

  const [refused, failed] = await layoutOfToasts(velto.page);
  expect([refused.whole, failed.whole]).toEqual([true, true]);
  for (const { text, sticksOut } of [...refused.texts, ...failed.texts]) expect(sticksOut, text).toBe(false);
  // The sentence takes more than a line, and Korean breaks only between words.
  if (language === 'ko') expect(new Set(refused.texts[0].breaksAfter)).toEqual(new Set([' ']));
});

test.each([
  [1520, 'en'],
  [1180, 'ko'],
  [900, 'ko'],
] as const)(
  'in a window %i wide in %s, a path followed by its particle breaks after a separator',
  async (width, language) => {
    const target = `/home/someone/${'a_folder_whose_name_goes_on/'.repeat(3)}KO`;
    const velto = await openPage({
      locale: language,
      async backend(command, args) {
        if (command !== 'unmount_target') return invokePreviewCommand(command, args);
        const action = {
          kind: 'mount',
          success: true,
          stderr: '',
          message: `Mount is already available at '${target}'.`,
        };
        return { ...((await invokePreviewCommand('load_dashboard')) as object), action };
      },
    });
    await velto.page.setViewportSize({ width, height: 760 });
    await velto.button(resources[language].translation.editor.actions.unmount).click();
    await expectText(velto.toasts.locator('.ts-toast__title')).toContain('KO');

    const [{ texts }] = await layoutOfToasts(velto.page);
    expect(texts[0].sticksOut).toBe(false);
    expect(texts[0].breaksAfter.length, texts[0].text).toBeGreaterThan(0);
    for (const character of texts[0].breaksAfter) expect(['/', ' ']).toContain(character);
  },
);

/**
 * Where the newest toast lies in the notifications' room as it opens: at the room's first line, or, when the room
 * cannot scroll that far, whole at its end; whether its close button is in view and takes a click there; and whether
 * the room holds more than it shows.
 */
function newestToastAsItOpens(page: Page) {
  return page.locator('.ts-toast-stack').evaluate((room: HTMLElement) => {
    const newest = room.lastElementChild!;
    const { paddingTop, paddingBottom } = getComputedStyle(room);
    const shown = room.getBoundingClientRect();
    const box = newest.getBoundingClientRect();
    const below = Math.round(box.top - shown.top - parseFloat(paddingTop));
    const atTheEnd = room.scrollTop >= room.scrollHeight - room.clientHeight - 1;
    const whole = box.bottom <= shown.bottom - parseFloat(paddingBottom) + 1;
    const close = newest.shadowRoot!.querySelector('button')!.getBoundingClientRect();
    const [x, y] = [(close.left + close.right) / 2, (close.top + close.bottom) / 2];
    return {
      opensAt:
        below === 0 ? 'the first line' : below > 0 && atTheEnd && whole ? 'the end, whole' : `${below} px`,
      closeInView:
        close.top >= shown.top &&
        close.bottom <= Math.min(shown.bottom, innerHeight) &&
        close.right <= shown.right,
      closeTakesTheClick: document.elementFromPoint(x, y)?.closest('cds-toast-notification') === newest,
      scrolls: room.scrollHeight > room.clientHeight,
    };
  });
}

test.each([
  [1520, ['short', 'short', 'long'], 'the first line'],
  [900, ['long', 'short', 'long'], 'the first line'],
  [900, ['long', 'short'], 'the end, whole'],
] as const)(
  'in a window %i wide, the newest of %j failures opens at %s, with its close button, in a room that scrolls',
  async (width, lengths, opensAt) => {
    const reasons = lengths.map((length, index) =>
      length === 'long'
        ? `${index}: ${'rclone said more than the room holds /home/someone/folder '.repeat(8)}`
        : `${index}`,
    );
    const velto = await openPage({
      backend(command, args) {
        if (command !== 'save_profile') return invokePreviewCommand(command, args);
        throw new Error(`Failed to start rclone mount: ${reasons.shift()}`);
      },
    });
    await velto.page.setViewportSize({ width, height: 760 });
    for (const count of lengths.keys()) {
      await velto.button('Save profile').click();
      await expect.poll(() => velto.toasts.count()).toBe(count + 1);
    }
    await expect
      .poll(() => newestToastAsItOpens(velto.page))
      .toEqual({
        opensAt,
        closeInView: true,
        closeTakesTheClick: true,
        scrolls: true,
      });
  },
);

type Box = { left: number; top: number; right: number; bottom: number };

const overlap = (one: Box, other: Box): Box => ({
  left: Math.max(one.left, other.left),
  top: Math.max(one.top, other.top),
  right: Math.min(one.right, other.right),
  bottom: Math.min(one.bottom, other.bottom),
});
const area = ({ left, top, right, bottom }: Box) => Math.max(right - left, 0) * Math.max(bottom - top, 0);

/** The part of each element that is in view, in the window and in what it scrolls in, with its text. */
function boxesInView(page: Page, selector: string): Promise<(Box & { text: string })[]> {
  return page.locator(selector).evaluateAll((elements) =>
    elements.map((element) => {
      const clip = (one: Box, other: Box): Box => ({
        left: Math.max(one.left, other.left),
        top: Math.max(one.top, other.top),
        right: Math.min(one.right, other.right),
        bottom: Math.min(one.bottom, other.bottom),
      });
      let box: Box = clip(element.getBoundingClientRect(), {
        left: 0,
        top: 0,
        right: innerWidth,
        bottom: innerHeight,
      });
      for (let parent = element.parentElement; parent; parent = parent.parentElement) {
        if (getComputedStyle(parent).overflowY !== 'visible') box = clip(box, parent.getBoundingClientRect());
      }
      const { left, top, right, bottom } = box;
      return { left, top, right, bottom, text: element.textContent!.trim() };
    }),
  );
}

/**
 * How much of each of the controls that must stay in reach the toasts cover, in square pixels. Only what is in view
 * counts: a control or a toast that is scrolled away covers nothing, and is covered by nothing.
 */
async function coveredByToasts(page: Page) {
  const controls = await boxesInView(
    page,
    '.app-header__meta > *, ts-profile-editor .app-panel__head cds-button, .editor-actions cds-button',
  );
  const toasts = await boxesInView(page, 'cds-toast-notification');
  return controls.flatMap((control) => {
    const covered = toasts.map((toast) => area(overlap(control, toast))).reduce((sum, each) => sum + each, 0);
    return covered > 0 ? [`${control.text}: ${covered}`] : [];
  });
}

test.each([
  [1180, 'en'],
  [1180, 'ko'],
  [1520, 'en'],
  [1520, 'ko'],
] as const)(
  'in a window %i wide in %s, failures that stay cover none of the controls',
  async (width, language) => {
    const reasons = ['No space left on device', 'Read-only file system', 'Permission denied'];
    const velto = await openPage({
      locale: language,
      backend(command, args) {
        if (command !== 'save_profile') return invokePreviewCommand(command, args);
        throw new Error(`Failed to write '/home/someone/.config/profiles.json': ${reasons.shift()}`);
      },
    });
    await velto.page.setViewportSize({ width, height: 940 });
    const { actions } = resources[language].translation.editor;
    for (const count of [1, 2, 3]) {
      await velto.button(actions.save).click();
      await expect.poll(() => velto.toasts.count()).toBe(count);
    }

    // Where the page starts, and with the editor's head at the top of the window, as when one works in it.
    expect(await coveredByToasts(velto.page)).toEqual([]);
    await velto.page.locator('ts-profile-editor .app-panel__head').evaluate((head) => head.scrollIntoView());
    expect(await coveredByToasts(velto.page)).toEqual([]);
    await velto.page.locator('.editor-actions').evaluate((bar) => bar.scrollIntoView({ block: 'end' }));
    expect(await coveredByToasts(velto.page)).toEqual([]);
    await expect.poll(() => velto.button(actions.save).isVisible()).toBe(true);

    // The window itself never scrolls, which would take the page away above the toasts: not even for the hidden
    // box of a toggle that takes the focus.
    await velto.toggle(resources[language].translation.editor.fields.autostart.label).click();
    const scrolls = () =>
      velto.page.evaluate(() => [scrollY, document.documentElement.scrollHeight - innerHeight]);
    expect(await scrolls()).toEqual([0, 0]);
  },
);

test.each([
  [1180, 'en'],
  [1520, 'ko'],
] as const)(
  'in a window %i wide in %s, toasts that come and go move none of the controls, and lie under the dialog',
  async (width, language) => {
    let [refuse, refusals] = [false, 0];
    const velto = await openPage({
      locale: language,
      backend(command, args) {
        if (command !== 'save_profile' || !refuse) return invokePreviewCommand(command, args);
        throw new Error(`Failed to write '/home/someone/.config/profiles.json': error ${++refusals}`);
      },
    });
    await velto.page.setViewportSize({ width, height: 940 });
    const { editor, deleteConfirm } = resources[language].translation;
    const save = velto.button(editor.actions.save);
    const saveAndSee = async (refused: boolean) => {
      refuse = refused;
      const count = await velto.toasts.count();
      await save.click();
      await expect.poll(() => velto.toasts.count()).toBe(count + 1);
    };
    // Where the user would be when a toast goes: at the end of the page, with the action bar before them.
    const atTheEnd = () =>
      velto.page.locator('.app-shell').evaluate((shell) => shell.scrollTo({ top: shell.scrollHeight }));
    const controls = async () => {
      await expect.poll(() => save.isEnabled()).toBe(true);
      await velto.loaded();
      return boxesInView(velto.page, 'cds-button, cds-text-input, cds-textarea, cds-dropdown, cds-toggle');
    };
    await atTheEnd();
    const before = await controls();
    expect(before.find(({ text }) => text === editor.actions.delete)!.bottom).toBeGreaterThan(0);

    // A failure stays, and a success after it goes by itself, moving neither the page's controls nor the failure.
    await saveAndSee(true);
    await saveAndSee(false);
    await atTheEnd();
    expect(await controls()).toEqual(before);
    const [failure] = await boxesInView(velto.page, 'cds-toast-notification');
    await velto.waitFiveSeconds();
    await expect.poll(() => velto.toasts.count()).toBe(1);
    expect(await controls()).toEqual(before);
    expect(await boxesInView(velto.page, 'cds-toast-notification')).toEqual([failure]);

    // There may be more failures than the room holds.
    for (const _ of [2, 3, 4]) await saveAndSee(true);
    await atTheEnd();
    expect(await controls()).toEqual(before);
    await velto.toasts
      .last()
      .getByRole('button', { name: resources[language].translation.controls.close })
      .click();
    await expect.poll(() => velto.toasts.count()).toBe(3);
    expect(await controls()).toEqual(before);

    // The dialog lies over the toasts, so none of them takes a click that is meant for it.
    await velto.button(editor.actions.delete).click();
    await expectText(velto.modal.locator('cds-modal-body')).not.toBe('');
    const onTop = await velto.page.locator('cds-toast-notification').evaluateAll((toasts) =>
      toasts.map((toast) => {
        const { left, top, right, bottom } = toast.getBoundingClientRect();
        return !!document
          .elementFromPoint((left + right) / 2, (top + bottom) / 2)
          ?.closest('cds-toast-notification');
      }),
    );
    expect(onTop).toEqual([false, false, false]);
    await velto.button(deleteConfirm.cancel).click();
  },
);
