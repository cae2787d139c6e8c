import { beforeAll, expect, test } from 'vitest';
import { initI18n, setLanguage, t } from '../../web/src/i18n/language';
import { exactMessages, messagePatterns } from '../../web/src/i18n/native-sentences';
import { resources } from '../../web/src/i18n/texts';
import { translateMessage } from '../../web/src/i18n/translate-message';

function flatten(tree: object, prefix = ''): [string, string][] {
  return Object.entries(tree).flatMap(([name, value]) =>
    typeof value === 'string' ? [[prefix + name, value]] : flatten(value, `${prefix}${name}.`),
  );
}

const namesIn = (text: string, marker: RegExp) => [...text.matchAll(marker)].map(([, name]) => name).sort();
const parametersByKey = (tree: object) =>
  new Map(flatten(tree).map(([key, text]) => [key, namesIn(text, /{{(.*?)}}/g)]));
const english = parametersByKey(resources.en.translation);

beforeAll(initI18n);

test('both languages have the same keys, in the same order, with the same parameters', () => {
  expect([...parametersByKey(resources.ko.translation)]).toEqual([...english]);
});

test('every native sentence leads to a text that takes exactly its values', () => {
  for (const key of exactMessages.values()) expect(english.get(key), key).toEqual([]);
  for (const [pattern, key] of messagePatterns) {
    expect(english.get(key), key).toEqual(namesIn(pattern.source, /\(\?<(\w+)>/g));
  }
});

test.each([
  ['Unmount completed.', '언마운트가 완료되었습니다.'],
  ["Saved profile '일'.", "프로파일 '일'을(를) 저장했습니다."],
  ["Failed to read 'a': b': c", "'a': b' 읽기 실패: c"],
  ['Failed to read mount table: x', '마운트 테이블 읽기 실패: x'],
  [
    "The field 'SFTP user' must not contain line breaks or other control characters.",
    "'SFTP user' 항목에는 줄바꿈이나 다른 제어 문자를 넣을 수 없습니다.",
  ],
  [
    'Target must be a drive letter such as V: or a full path such as C:\\Users\\you\\Drive.',
    '대상에는 V: 같은 드라이브 문자나 C:\\Users\\you\\Drive 같은 전체 경로를 입력하세요.',
  ],
  ['Prefetched 1 file(s), 4096 byte(s) total.', '1개 파일, 총 4096바이트를 프리패치했습니다.'],
  [
    'Unmount completed, but 1 upload(s) are still waiting; they will be sent at the next mount.',
    '언마운트가 완료되었지만 업로드 1개가 아직 대기 중입니다. 다음에 마운트할 때 전송됩니다.',
  ],
  [
    'Unmount completed, but rclone could not be asked about uploads (exit code 1); any that wait will be sent at the next mount.',
    '언마운트가 완료되었지만 rclone에 업로드 상태를 물어볼 수 없었습니다(exit code 1). 대기 중인 업로드가 있다면 다음에 마운트할 때 전송됩니다.',
  ],
  [
    "Profile 'A' was not deleted: its mount could not be ended: Device or resource busy",
    "프로파일 'A'을(를) 삭제하지 않았습니다. 마운트를 해제할 수 없었습니다: Device or resource busy",
  ],
  [
    "Failed to read '{{error}} $t(app.lang.ko)': $& {{path}}",
    "'{{error}} $t(app.lang.ko)' 읽기 실패: $& {{path}}",
  ],
])('%s is translated, and its values are left as they are', async (sentence, korean) => {
  await setLanguage('ko');
  expect(translateMessage(sentence)).toBe(korean);
  await setLanguage('en');
  expect(translateMessage(sentence)).toBe(sentence);
});

test.each([
  '',
  'Unmount completed. ',
  'mount command failed: a\nb',
  'constructor',
  '__proto__',
  '{{message}}',
  '$t(app.lang.ko)',
])('the unknown sentence %j is shown as it is', async (sentence) => {
  await setLanguage('ko');
  expect(translateMessage(sentence)).toBe(sentence);
});

test('a counted text takes the plural form of the language', async () => {
  await setLanguage('en');
  expect(t('s3.detect.foundCount', { count: 1 })).toBe('Found 1 existing source.');
  expect(t('s3.detect.foundCount', { count: 2 })).toBe('Found 2 existing sources.');
  await setLanguage('ko');
  expect(t('s3.detect.foundCount', { count: 1 })).toBe('1개의 기존 소스를 찾았습니다.');
});
