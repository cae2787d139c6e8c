import type { MountProfile, SupportedKind, TextField } from './profile';

type OfProfile = (profile: MountProfile) => string;

/** The name of the rclone remote that backs a profile is made from its id. */
function nameRule(prefix: string, fallbackSlug: string): OfProfile {
  return ({ id }) => {
    const slug = id
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-|-$/g, '');
    return `${prefix}-${slug || fallbackSlug}`;
  };
}

/** What rclone mounts: the remote's name, a colon and the path inside it. */
function specRule(remoteName: OfProfile, pathField: TextField): OfProfile {
  return (profile) => `${remoteName(profile)}:${profile[pathField].trim().replace(/^\/+/, '')}`;
}

const veltoRemoteName = nameRule('velto', 'drive');
const googleDriveRemoteName = nameRule('tessaro', 'google-drive');
const dropboxRemoteName = nameRule('tessaro', 'dropbox');
const onedriveRemoteName = nameRule('tessaro', 'onedrive');
const s3RemoteName = nameRule('tessaro', 's3');
const sftpRemoteName = nameRule('tessaro', 'sftp');

const remoteSpecs = {
  veltoRemoteSpec: specRule(veltoRemoteName, 'source'),
  googleDriveRemoteSpec: specRule(googleDriveRemoteName, 'source'),
  dropboxRemoteSpec: specRule(dropboxRemoteName, 'source'),
  onedriveRemoteSpec: specRule(onedriveRemoteName, 'source'),
  s3RemoteSpec: specRule(s3RemoteName, 's3Bucket'),
  sftpRemoteSpec: specRule(sftpRemoteName, 'source'),
};

export function remoteSpec(kind: SupportedKind, profile: MountProfile): string {
  return remoteSpecs[`${kind}RemoteSpec`](profile);
}
