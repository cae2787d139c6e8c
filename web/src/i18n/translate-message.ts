import { t } from './language';
import { exactMessages, messagePatterns } from './native-sentences';

/** One of the native side's English sentences in the current language. An unknown one stays as it is. */
export function translateMessage(message: string | null | undefined): string {
  if (!message) return '';

  const exactKey = exactMessages.get(message);
  if (exactKey) return t(exactKey);

  for (const [pattern, key] of messagePatterns) {
    const match = pattern.exec(message);
    if (match) return t(key, { ...match.groups });
  }
  return t('errors.generic', { message });
}
