import { html, nothing } from 'lit';
import { customElement, state } from 'lit/decorators.js';
import { t } from '../../i18n/language';
import type { DetectedS3Source } from '../../model/commands';
import { isFilled, type MountProfile } from '../../model/profile';
import { connectS3, detectS3Sources } from '../../state/command-actions';
import { updateDraft } from '../../state/local-actions';
import { store } from '../../state/store';
import { pushToast } from '../../state/toasts';
import { button } from '../controls/button';
import { draftInput, type FieldKeys, fieldKeys } from '../controls/draft-field';
import { dropdown } from '../controls/dropdown';
import { listBox } from '../controls/list-box';
import { fieldGrid, KeyBasedPanel, note } from './provider-panel';

const s3Providers = ['AWS', 'RustFS', 'Cloudflare', 'Wasabi', 'Backblaze', 'DigitalOcean', 'Other'];

const rustFsEndpointKeys: FieldKeys = {
  labelKey: 's3.fields.endpoint.label',
  placeholderKey: 's3.fields.endpoint.placeholderRustFs',
  hintKey: 's3.fields.endpoint.helperRustFs',
};

@customElement('ts-s3-panel')
export class S3Panel extends KeyBasedPanel {
  protected override readonly kind = 's3';
  protected override readonly accessibleName = 'S3';
  protected override readonly connect = connectS3;

  @state() private detected: DetectedS3Source[] | null = null;
  @state() private detecting = false;

  protected override renderFields({ s3Provider }: MountProfile) {
    return html`
      <div class="gdrive-panel__detect">
        ${button({
          label: t(this.detecting ? 's3.detect.scanning' : 's3.detect.button'),
          kind: 'tertiary',
          size: 'sm',
          disabled: this.detecting,
          onClick: () => this.handleDetect(),
        })}
        ${note(t('s3.detect.helper'))}
      </div>
      ${this.detected?.length ? detectedList(this.detected) : nothing}
      ${fieldGrid(
        draftInput('s3Bucket', fieldKeys('s3.fields.bucket')),
        providerDropdown(s3Provider),
        draftInput('s3Region', fieldKeys('s3.fields.region')),
        draftInput(
          's3Endpoint',
          s3Provider === 'RustFS' ? rustFsEndpointKeys : fieldKeys('s3.fields.endpoint'),
        ),
        draftInput('s3AwsProfile', fieldKeys('s3.fields.awsProfile')),
        draftInput('s3AccessKeyId', fieldKeys('s3.fields.accessKeyId')),
        draftInput('s3SecretAccessKey', fieldKeys('s3.fields.secretAccessKey')),
      )}
    `;
  }

  protected override canConnect(draft: MountProfile): boolean {
    return isFilled(draft, 's3Bucket');
  }

  private async handleDetect(): Promise<void> {
    this.detecting = true;
    try {
      this.detected = await detectS3Sources();
      const count = this.detected.length;
      pushToast('info', count > 0 ? t('s3.detect.foundCount', { count }) : t('s3.detect.empty'));
    } finally {
      this.detecting = false;
    }
  }
}

function detectedList(sources: DetectedS3Source[]) {
  const entries = sources.map((source) => ({
    name: source.name,
    meta: `${t(`s3.detect.origin.${source.origin}`)} · ${source.detail}`,
    selected: false,
    onClick: () => applyDetected(source),
  }));
  return listBox(t('s3.detect.listLabel'), entries);
}

function providerDropdown(provider: string) {
  return dropdown({
    label: t('s3.fields.provider.label'),
    helper: t('s3.fields.provider.helper'),
    value: provider,
    choices: s3Providers,
    textOf: (name) => name,
    onSelect: handleProviderSelect,
  });
}

/** The bucket stays as it is: the name of an rclone remote says nothing about which bucket is wanted. */
function applyDetected({ name, provider, region, endpoint, awsProfile }: DetectedS3Source): void {
  updateDraft('s3Provider', provider || 'AWS');
  updateDraft('s3Region', region);
  updateDraft('s3Endpoint', endpoint);
  updateDraft('s3AwsProfile', awsProfile);
  pushToast('success', t('s3.detect.applied', { name }));
}

function handleProviderSelect(provider: string): void {
  updateDraft('s3Provider', provider);
  if (provider === 'RustFS' && !isFilled(store.state.draft, 's3Region')) updateDraft('s3Region', 'us-east-1');
}
