import '@carbon/web-components/es/components/modal/index.js';
import { html, nothing, type TemplateResult } from 'lit';
import { AsyncDirective, directive } from 'lit/async-directive.js';
import { t } from '../../i18n/language';

/** Carbon hands the focus back when a modal closes, but not when it is taken out of the page. */
class ReturnFocus extends AsyncDirective {
  private readonly launcher = document.activeElement;

  override render() {
    return nothing;
  }

  protected override disconnected(): void {
    if (this.launcher instanceof HTMLElement) this.launcher.focus({ preventScroll: true });
  }
}

const returnFocus = directive(ReturnFocus);

interface ModalOptions {
  label: string;
  heading: string;
  body: TemplateResult;
  footer?: TemplateResult;
  /** False while the modal must stay: it shows no close button, and neither Escape nor a click beside it closes it. */
  closable?: boolean;
  onClose: () => void;
}

/** An open modal. It is closed by no longer rendering it. */
export function modal({ label, heading, body, footer, closable = true, onClose }: ModalOptions) {
  const holdOpen = (event: Event) => {
    if (!closable) event.preventDefault();
  };
  return html`
    <cds-modal
      open
      size="sm"
      ?prevent-close-on-click-outside=${!closable}
      ${returnFocus()}
      @cds-modal-beingclosed=${holdOpen}
      @cds-modal-closed=${onClose}
    >
      <cds-modal-header>
        ${
          closable
            ? html`<cds-modal-close-button
                close-button-label=${t('controls.close')}
              ></cds-modal-close-button>`
            : nothing
        }
        <cds-modal-label>${label}</cds-modal-label>
        <cds-modal-heading>${heading}</cds-modal-heading>
      </cds-modal-header>
      <cds-modal-body>${body}</cds-modal-body>
      ${footer ? html`<cds-modal-footer>${footer}</cds-modal-footer>` : nothing}
    </cds-modal>
  `;
}
