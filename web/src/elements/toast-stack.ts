import '@carbon/web-components/es/components/notification/toast-notification.js';
import { html, type LitElement, nothing } from 'lit';
import { customElement } from 'lit/decorators.js';
import { repeat } from 'lit/directives/repeat.js';
import { t } from '../i18n/language';
import { store, type Toast } from '../state/store';
import { dismissToast } from '../state/toasts';
import { AppElement } from './app-element';
import { withPathBreaks } from './controls/path-breaks';

@customElement('ts-toast-stack')
export class ToastStack extends AppElement {
  private newestShown = 0;

  override render() {
    const { toasts } = store.state;
    if (toasts.length === 0) return nothing;
    // Keyed, because a notification that the user closed stays hidden and must not carry the next toast.
    return html`
      <div class="ts-toast-stack" role="region" aria-label="Notifications">
        ${repeat(toasts, ({ id }) => id, notification)}
      </div>
    `;
  }

  /**
   * When the room holds more than it shows, a toast that has just come is scrolled into it from its top, once it has
   * its size: so its first line and its close button show, even when it is taller than the room.
   */
  protected override async updated(): Promise<void> {
    const newest = store.state.toasts.at(-1)?.id ?? 0;
    if (newest <= this.newestShown) return;
    this.newestShown = newest;
    const region = this.querySelector<HTMLElement>('.ts-toast-stack');
    const toast = region?.lastElementChild as LitElement | null | undefined;
    if (!region || !toast) return;
    await toast.updateComplete;
    const above = toast.getBoundingClientRect().top - region.getBoundingClientRect().top;
    region.scrollTo({ top: region.scrollTop + above - parseFloat(getComputedStyle(region).paddingTop) });
  }
}

function notification({ id, kind, title, subtitle = '', reason }: Toast) {
  // Carbon takes the close button's name from `ariaLabel`; as an attribute it would name the toast too. The title
  // goes in as the page's own text, which breaks Korean between words where the component's title would not.
  return html`
    <cds-toast-notification
      kind=${kind}
      low-contrast
      timeout="0"
      .subtitle=${subtitle}
      .ariaLabel=${t('controls.close')}
      @cds-notification-closed=${() => dismissToast(id)}
    >
      <span slot="title" class="ts-toast__title">${withPathBreaks(title)}</span>
      ${reason ? html`<span slot="title" class="ts-toast__reason">${withPathBreaks(reason)}</span>` : nothing}
    </cds-toast-notification>
  `;
}
