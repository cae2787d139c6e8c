import { t } from './language';
import { exactMessages, messagePatterns } from './native-sentences';
import type { TextKey } from './texts';

/** Which of the native side's sentences this is, with the values that it holds. */
export function recognizeMessage(
  message: string,
): { key: TextKey; values: Record<string, string> } | undefined {
  const exactKey = exactMessages.get(message);
  if (exactKey) return { key: exactKey, values: {} };

  for (const [pattern, key] of messagePatterns) {
    const match = pattern.exec(message);
    if (match) return { key, values: { ...match.groups } };
  }
  return undefined;
}

/** One of the native side's English sentences in the current language. An unknown one stays as it is. */
export function translateMessage(message: string | null | undefined): string {
  if (!message) return '';
  const known = recognizeMessage(message);
  return known ? t(known.key, known.values) : t('errors.generic', { message });
}
