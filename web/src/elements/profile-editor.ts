import { html, nothing, type TemplateResult } from 'lit';
import { customElement } from 'lit/decorators.js';
import { t } from '../i18n/language';
import {
  adaptiveModes,
  isAdaptiveMode,
  isSupportedKind,
  type MountKind,
  type MountProfile,
  type SupportedKind,
  supportedKinds,
} from '../model/profile';
import { isBusy } from '../state/busy';
import { refreshDashboard, toggleAutostart } from '../state/command-actions';
import { updateDraft } from '../state/local-actions';
import { store } from '../state/store';
import { AppElement } from './app-element';
import { button } from './controls/button';
import { draftInput, draftTextArea, type FieldKeys, fieldKeys } from './controls/draft-field';
import { dropdown } from './controls/dropdown';
import { toggle } from './controls/toggle';
import { editorActions } from './editor-actions';
import './providers/google-drive-panel';
import './providers/s3-panel';
import './providers/sftp-panel';
import './providers/sign-in-panels';
import './providers/velto-panel';

const providerPanels: Record<SupportedKind, TemplateResult> = {
  velto: html`<ts-velto-panel></ts-velto-panel>`,
  googleDrive: html`<ts-google-drive-panel></ts-google-drive-panel>`,
  dropbox: html`<ts-dropbox-panel></ts-dropbox-panel>`,
  onedrive: html`<ts-onedrive-panel></ts-onedrive-panel>`,
  s3: html`<ts-s3-panel></ts-s3-panel>`,
  sftp: html`<ts-sftp-panel></ts-sftp-panel>`,
};

const notesKeys: FieldKeys = {
  labelKey: 'editor.fields.notes.label',
  placeholderKey: 'editor.fields.notes.placeholder',
};

@customElement('ts-profile-editor')
export class ProfileEditor extends AppElement {
  override render() {
    const { draft } = store.state;
    const { kind } = draft;
    return html`
      <section class="app-panel">
        <div class="app-panel__head">
          <div>
            <p class="app-panel__kicker">${t('editor.kicker')}</p>
            <h2 class="app-panel__heading">${t('editor.heading')}</h2>
          </div>
          ${button({ label: t('editor.refreshButton'), kind: 'ghost', size: 'sm', onClick: refreshDashboard })}
        </div>
        <div class="app-panel__body">
          <form class="editor-grid" @submit=${(event: Event) => event.preventDefault()}>
            ${draftInput('name', fieldKeys('editor.fields.name'))} ${kindDropdown(draft)}
            ${kind === 's3' ? nothing : wide(draftInput('source', sourceFieldKeys(kind)))}
            ${isSupportedKind(kind) ? wide(providerPanels[kind]) : nothing}
            ${wide(draftInput('target', fieldKeys('editor.fields.target')))}
            ${wide(draftInput('options', fieldKeys('editor.fields.options')))}
            ${wide(draftTextArea('notes', notesKeys))}
            ${wide(draftTextArea('keepLocalPaths', fieldKeys('editor.fields.keepLocalPaths')))}
            <div class="editor-grid__wide adaptive-control">
              ${adaptiveControlToggle(draft)} ${adaptiveModeDropdown(draft)}
            </div>
            ${wide(autoCreateToggle(draft))} ${wide(autostartToggle(draft))}
          </form>
          ${editorActions(store.state)}
        </div>
      </section>
    `;
  }
}

function wide(content: TemplateResult) {
  return html`<div class="editor-grid__wide">${content}</div>`;
}

/** S3 has no source field: the bucket field of its panel takes that place. */
function sourceFieldKeys(kind: Exclude<MountKind, 's3'>): FieldKeys {
  const group = `editor.fields.source.${kind}` as const;
  return { labelKey: `${group}.label`, placeholderKey: `${group}.placeholder`, hintKey: `${group}.hint` };
}

function kindDropdown(draft: MountProfile) {
  return dropdown({
    label: t('editor.fields.kind.label'),
    helper: t('editor.fields.kind.helper'),
    value: draft.kind,
    choices: supportedKinds,
    textOf: (kind) => t(`editor.fields.kind.options.${kind}`),
    onSelect: handleKindSelect,
  });
}

function adaptiveControlToggle(draft: MountProfile) {
  return toggle({
    id: 'adaptive-control',
    label: t('editor.fields.adaptiveControl.label'),
    helper: t('editor.fields.adaptiveControl.helper'),
    checked: draft.adaptiveControlEnabled,
    onChange: handleAdaptiveControlToggle,
  });
}

function adaptiveModeDropdown(draft: MountProfile) {
  return dropdown({
    label: t('editor.fields.adaptiveMode.label'),
    helper: t('editor.fields.adaptiveMode.helper'),
    disabled: !draft.adaptiveControlEnabled,
    value: draft.adaptiveControlMode,
    choices: adaptiveModes,
    textOf: (mode) => t(`editor.fields.adaptiveMode.options.${mode}`),
    onSelect: handleAdaptiveModeSelect,
  });
}

function autoCreateToggle(draft: MountProfile) {
  return toggle({
    id: 'auto-create',
    label: t('editor.fields.autoCreate.label'),
    helper: t('editor.fields.autoCreate.helper'),
    checked: draft.autoCreateTarget,
    onChange: handleAutoCreateToggle,
  });
}

function autostartToggle(draft: MountProfile) {
  return toggle({
    id: 'autostart',
    label: t('editor.fields.autostart.label'),
    helper: t('editor.fields.autostart.helper'),
    checked: draft.autostartEnabled,
    disabled: !draft.id || isBusy('oauth'),
    onChange: handleAutostartToggle,
  });
}

function handleKindSelect(kind: string): void {
  if (isSupportedKind(kind)) updateDraft('kind', kind);
}

function handleAdaptiveControlToggle(checked: boolean): void {
  updateDraft('adaptiveControlEnabled', checked);
}

function handleAutoCreateToggle(checked: boolean): void {
  updateDraft('autoCreateTarget', checked);
}

/** Unlike the other fields, this one changes the saved profile at once: the command flips its flag. */
function handleAutostartToggle(): void {
  void toggleAutostart();
}

function handleAdaptiveModeSelect(mode: string): void {
  if (isAdaptiveMode(mode)) updateDraft('adaptiveControlMode', mode);
}
