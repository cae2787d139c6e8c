import '@carbon/web-components/es/components/button/button.js';
import { html } from 'lit';

export interface ButtonOptions {
  label: string;
  kind: 'primary' | 'tertiary' | 'ghost' | 'danger' | 'danger-ghost';
  size?: 'sm' | 'md' | 'lg';
  disabled?: boolean;
  /** Called without the event, so that an action's optional parameters keep their defaults. */
  onClick: () => void;
}

export function button({ label, kind, size = 'lg', disabled = false, onClick }: ButtonOptions) {
  return html`<cds-button kind=${kind} size=${size} ?disabled=${disabled} @click=${() => onClick()}
    >${label}</cds-button
  >`;
}
