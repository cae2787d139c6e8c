import { html } from 'lit';

interface ListEntry {
  name: string;
  meta: string;
  selected: boolean;
  onClick: () => void;
}

export function listBox(label: string, entries: ListEntry[]) {
  return html`<ul class="profile-item-list" role="listbox" aria-label=${label}>
    ${entries.map(listEntry)}
  </ul>`;
}

function listEntry({ name, meta, selected, onClick }: ListEntry) {
  return html`
    <li role="presentation">
      <button type="button" class="profile-item" role="option" aria-selected=${selected} @click=${onClick}>
        <span class="profile-item__name">${name}</span>
        <span class="profile-item__meta">${meta}</span>
      </button>
    </li>
  `;
}
