import { createInstance } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { resources, type TextKey, type TextValues } from './texts';

export const supportedLanguages = ['en', 'ko'] as const;
export type Language = (typeof supportedLanguages)[number];

const storageKey = 'velto.lang';
const legacyStorageKey = 'tesrow.lang';

export const i18n = createInstance();

export function isSupportedLanguage(code: string): code is Language {
  return supportedLanguages.some((supported) => supported === code);
}

function migrateLegacyLanguage(): void {
  try {
    const legacy = localStorage.getItem(legacyStorageKey);
    if (!legacy || localStorage.getItem(storageKey)) return;
    localStorage.setItem(storageKey, legacy);
    localStorage.removeItem(legacyStorageKey);
  } catch {
    // Without local storage the browser's own languages decide, at every start.
  }
}

export async function initI18n(): Promise<void> {
  migrateLegacyLanguage();
  await i18n.use(LanguageDetector).init({
    resources,
    fallbackLng: 'en',
    supportedLngs: supportedLanguages,
    // Lit puts texts into the page as text, never as markup, so escaping would show as entities.
    interpolation: { escapeValue: false },
    detection: {
      order: ['localStorage', 'navigator'],
      lookupLocalStorage: storageKey,
      caches: ['localStorage'],
    },
  });
}

export function t(key: TextKey, values: TextValues = {}): string {
  return i18n.t(key, values);
}

export function currentLanguage(): Language {
  const [code = ''] = (i18n.language ?? '').split('-');
  return isSupportedLanguage(code) ? code : 'en';
}

export async function setLanguage(language: Language): Promise<void> {
  await i18n.changeLanguage(language);
}
