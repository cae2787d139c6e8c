import { LitElement } from 'lit';
import { i18n } from '../i18n/language';
import { store } from '../state/store';

/** The base of every element of the page: it renders from the store, again at each change of it. */
export class AppElement extends LitElement {
  private _unsubscribe?: () => void;
  private readonly _onLanguageChanged = () => this.requestUpdate();

  /** No shadow root, so that the page's stylesheet reaches the content. */
  protected override createRenderRoot(): HTMLElement {
    return this;
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this._unsubscribe = store.subscribe(() => this.requestUpdate());
    i18n.on('languageChanged', this._onLanguageChanged);
  }

  override disconnectedCallback(): void {
    this._unsubscribe?.();
    i18n.off('languageChanged', this._onLanguageChanged);
    super.disconnectedCallback();
  }
}
