import type { ActionReport, DashboardPayload } from '../model/dashboard';
import { configPlaceholder } from '../model/mount-preview';
import type { MountProfile, SupportedKind } from '../model/profile';
import { answerFor, upsertPreviewProfile } from './data';
import { normalizePreviewProfile } from './normalize';

interface Connect {
  /** The provider as the sentences name it. */
  provider: string;
  /** The connect as the wrong-kind sentence names it. */
  title: string;
  reportKind: ActionReport['kind'];
  command(profile: MountProfile): string;
  stdout?: string;
}

const create = 'rclone config create';
const config = `--config ${configPlaceholder}`;
const fakeToken = JSON.stringify({
  access_token: 'preview-access-token',
  refresh_token: 'preview-refresh-token',
});

function authorizeAndCreate(backend: string): string {
  return `rclone authorize ${backend}\n${create} tessaro-... ${backend} ... ${config}`;
}

/** rclone does not know RustFS by name. */
function rcloneProvider(provider: string): string {
  return provider.toLowerCase() === 'rustfs' ? 'Other' : provider;
}

const connects: Record<SupportedKind, Connect> = {
  velto: {
    provider: 'Velto',
    title: 'Velto connect',
    reportKind: 'velto',
    command: ({ id, veltoAdapterUrl }) =>
      `${create} velto-${id} webdav url=${veltoAdapterUrl} vendor=other ${config}`,
  },
  googleDrive: {
    provider: 'Google Drive',
    title: 'Google Drive OAuth',
    reportKind: 'oauth',
    command: ({ googleDriveScope }) =>
      `${create} tessaro-... drive scope ${googleDriveScope} config_is_local true ${config}`,
    stdout: 'Configured Google Drive remote.',
  },
  dropbox: {
    provider: 'Dropbox',
    title: 'Dropbox connect',
    reportKind: 'oauth',
    command: () => authorizeAndCreate('dropbox'),
    stdout: fakeToken,
  },
  onedrive: {
    provider: 'OneDrive',
    title: 'OneDrive connect',
    reportKind: 'oauth',
    command: () => authorizeAndCreate('onedrive'),
    stdout: fakeToken,
  },
  s3: {
    provider: 'S3',
    title: 'S3 connect',
    reportKind: 's3',
    command: ({ id, s3Provider, s3Endpoint }) =>
      `${create} tessaro-${id} s3 provider=${rcloneProvider(s3Provider)} endpoint=${s3Endpoint || '...'} ...`,
  },
  sftp: {
    provider: 'SFTP',
    title: 'SFTP connect',
    reportKind: 'sftp',
    command: ({ id, sftpHost }) => `${create} tessaro-${id} sftp host=${sftpHost} ...`,
  },
};

export function simulateConnect(kind: SupportedKind, incoming: MountProfile): DashboardPayload {
  const { provider, title, reportKind, command, stdout } = connects[kind];
  const profile = normalizePreviewProfile(incoming);
  if (profile.kind !== kind) throw new Error(`${title} can only be used with ${kind} profiles.`);

  profile[`${kind}Connected`] = true;
  upsertPreviewProfile(profile);
  const message = `${provider} connected for '${profile.name}'.`;
  return answerFor(profile, { kind: reportKind, command: command(profile), stdout, message });
}
