import { html } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import { AppElement } from './app-element';
import { tag } from './controls/tag';
import './language-switcher';

@customElement('ts-app-header')
export class AppHeader extends AppElement {
  override render() {
    return html`
      <header class="app-header">
        <div class="app-header__copy">
          <p class="app-header__eyebrow">${t('app.hero.eyebrow')}</p>
          <h1 class="app-header__title">${t('app.hero.title')}</h1>
          <p class="app-header__lede">${t('app.hero.lede')}</p>
        </div>
        <div class="app-header__meta">
          <div class="app-header__meta-row">
            <span class="app-header__meta-label">${t('app.hero.scopeLabel')}</span>
            ${tag('warm-gray', t('app.hero.scopeValue'))}
          </div>
          <div class="app-header__meta-row">
            <span class="app-header__meta-label">${t('app.hero.policyLabel')}</span>
            ${tag('outline', t('app.hero.policyValue'))}
          </div>
          <div class="app-header__meta-row">
            <ts-language-switcher></ts-language-switcher>
          </div>
        </div>
      </header>
    `;
  }
}
