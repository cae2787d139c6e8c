import { customElement } from 'lit/decorators.js';
import { currentLanguage, isSupportedLanguage, setLanguage, supportedLanguages, t } from '../i18n/language';
import { AppElement } from './app-element';
import { dropdown } from './controls/dropdown';

@customElement('ts-language-switcher')
export class LanguageSwitcher extends AppElement {
  override render() {
    return dropdown({
      label: t('app.lang.label'),
      size: 'sm',
      value: currentLanguage(),
      choices: supportedLanguages,
      textOf: (language) => t(`app.lang.${language}`),
      onSelect: handleSelect,
    });
  }
}

function handleSelect(code: string): void {
  if (isSupportedLanguage(code)) void setLanguage(code);
}
