import '@carbon/web-components/es/components/toggle/toggle.js';
import { html } from 'lit';
import { live } from 'lit/directives/live.js';
import { t } from '../../i18n/language';

interface ToggleOptions {
  /** Carbon ties the label to the switch by it. */
  id: string;
  label: string;
  helper: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}

/** The switch flips itself when clicked; `live` flips it back if the store does not follow. */
export function toggle({ id, label, helper, checked, disabled = false, onChange }: ToggleOptions) {
  return html`
    <div class="toggle-field">
      <cds-toggle
        id=${id}
        label-text=${label}
        label-a=${t('controls.on')}
        label-b=${t('controls.off')}
        ?disabled=${disabled}
        .toggled=${live(checked)}
        @cds-toggle-changed=${({ detail }: CustomEvent<{ checked: boolean }>) => onChange(detail.checked)}
      ></cds-toggle>
      <p class="toggle-field__helper">${helper}</p>
    </div>
  `;
}
