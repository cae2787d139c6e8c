import type { MountProfile, SupportedKind } from '../model/profile';

const remotes = {
  velto: { prefix: 'velto', fallbackSlug: 'drive', pathField: 'source' },
  googleDrive: { prefix: 'tessaro', fallbackSlug: 'google-drive', pathField: 'source' },
  dropbox: { prefix: 'tessaro', fallbackSlug: 'dropbox', pathField: 'source' },
  onedrive: { prefix: 'tessaro', fallbackSlug: 'onedrive', pathField: 'source' },
  s3: { prefix: 'tessaro', fallbackSlug: 's3', pathField: 's3Bucket' },
  sftp: { prefix: 'tessaro', fallbackSlug: 'sftp', pathField: 'source' },
} as const;

/** The name of the rclone remote that backs a profile. */
function remoteName(kind: SupportedKind, { id }: MountProfile): string {
  const { prefix, fallbackSlug } = remotes[kind];
  const slug = id
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
  return `${prefix}-${slug || fallbackSlug}`;
}

/** What rclone mounts: the remote's name, a colon and the path inside it. */
export function remoteSpec(kind: SupportedKind, profile: MountProfile): string {
  const path = profile[remotes[kind].pathField].trim().replace(/^\/+/, '');
  return `${remoteName(kind, profile)}:${path}`;
}
