import '@carbon/web-components/es/components/dropdown/dropdown-item.js';
import '@carbon/web-components/es/components/dropdown/dropdown.js';
import { html } from 'lit';
import { keyed } from 'lit/directives/keyed.js';
import { live } from 'lit/directives/live.js';

interface DropdownOptions<Value extends string> {
  label: string;
  helper?: string;
  size?: 'sm' | 'md';
  disabled?: boolean;
  /** Shown even when it is none of the choices. */
  value: Value;
  choices: readonly Value[];
  textOf: (value: Value) => string;
  onSelect: (value: string) => void;
}

export function dropdown<Value extends string>(options: DropdownOptions<Value>) {
  const { label, helper = '', size = 'md', disabled = false, value, choices, textOf, onSelect } = options;
  const handleSelected = ({ detail }: CustomEvent<{ item?: Element }>) => {
    const selected = detail.item?.getAttribute('value');
    if (selected) onSelect(selected);
  };

  // Carbon copies the chosen item's text only when the value changes, so new texts need a new dropdown.
  return keyed(
    choices.map(textOf).join(),
    html`
      <cds-dropdown
        title-text=${label}
        helper-text=${helper}
        size=${size}
        label=${textOf(value)}
        ?disabled=${disabled}
        .value=${live(value)}
        @cds-dropdown-selected=${handleSelected}
      >
        ${choices.map((choice) => html`<cds-dropdown-item value=${choice}>${textOf(choice)}</cds-dropdown-item>`)}
      </cds-dropdown>
    `,
  );
}
