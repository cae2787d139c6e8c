// Text controls bound to one field of the draft. `live` writes to a control only when it differs from
// the store, so a render never moves the caret or breaks off a syllable that is being composed.

import '@carbon/web-components/es/components/text-input/text-input.js';
import '@carbon/web-components/es/components/textarea/textarea.js';
import { html } from 'lit';
import { live } from 'lit/directives/live.js';
import { t } from '../../i18n/language';
import type { TextKey } from '../../i18n/texts';
import type { TextField } from '../../model/profile';
import { updateDraft } from '../../state/local-actions';
import { store } from '../../state/store';

export interface FieldKeys {
  labelKey: TextKey;
  placeholderKey: TextKey;
  hintKey?: TextKey;
}

type GroupsWith<Leaf extends string, Key = TextKey> = Key extends `${infer Group}.${Leaf}` ? Group : never;
type FieldGroup = GroupsWith<'label'> & GroupsWith<'placeholder'> & GroupsWith<'helper'>;

const secretFields: TextField[] = [
  'googleDriveClientSecret',
  'dropboxClientSecret',
  'onedriveClientSecret',
  's3SecretAccessKey',
];

/** The keys of a field whose three texts have their usual names. */
export function fieldKeys(group: FieldGroup): FieldKeys {
  return { labelKey: `${group}.label`, placeholderKey: `${group}.placeholder`, hintKey: `${group}.helper` };
}

function handleTextInput(field: TextField) {
  return (event: Event) => updateDraft(field, (event.target as HTMLInputElement).value);
}

export function draftInput(field: TextField, { labelKey, placeholderKey, hintKey }: FieldKeys) {
  return html`
    <cds-text-input
      type=${secretFields.includes(field) ? 'password' : 'text'}
      autocomplete="off"
      label=${t(labelKey)}
      placeholder=${t(placeholderKey)}
      helper-text=${hintKey ? t(hintKey) : ''}
      .value=${live(store.state.draft[field])}
      @input=${handleTextInput(field)}
    ></cds-text-input>
  `;
}

export function draftTextArea(field: TextField, { labelKey, placeholderKey, hintKey }: FieldKeys) {
  return html`
    <cds-textarea
      rows="4"
      label=${t(labelKey)}
      placeholder=${t(placeholderKey)}
      helper-text=${hintKey ? t(hintKey) : ''}
      .value=${live(store.state.draft[field])}
      @input=${handleTextInput(field)}
    ></cds-textarea>
  `;
}
