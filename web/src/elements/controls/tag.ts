import '@carbon/web-components/es/components/tag/tag.js';
import { html } from 'lit';

export type TagType = 'green' | 'blue' | 'teal' | 'red' | 'purple' | 'warm-gray' | 'cool-gray' | 'outline';

export function tag(type: TagType, text: string) {
  return html`<cds-tag size="md" type=${type}>${text}</cds-tag>`;
}
