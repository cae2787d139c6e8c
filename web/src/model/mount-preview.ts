import type { MountPreview } from './dashboard';
import { mountOptionsWithRc } from './mount-options';
import { isConnected, isFilled, isSupportedKind, type MountProfile, type SupportedKind } from './profile';
import { remoteSpec } from './remote-names';

export const unsupportedKindSentence =
  'Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles.';

/** Stands for the application's rclone.conf, whose folder the page does not know. */
export const configPlaceholder = '<app-config>/rclone.conf';

const notConnectedWarnings: Record<SupportedKind, string> = {
  velto: 'Velto is not connected yet. Run Connect Velto first.',
  googleDrive: 'Google Drive OAuth is not connected yet. Run Connect Google Drive first.',
  dropbox: 'Dropbox OAuth is not connected yet. Run Connect Dropbox first.',
  onedrive: 'OneDrive OAuth is not connected yet. Run Connect OneDrive first.',
  s3: 'S3 remote is not connected yet. Run Connect S3 first.',
  sftp: 'SFTP remote is not connected yet. Run Connect SFTP first.',
};

/**
 * The page's own likeness of the native mount preview, made without access to the machine.
 * Its lines are never run, which is why nothing in them is escaped.
 */
export function buildMountPreview(profile: MountProfile): MountPreview {
  const { kind } = profile;
  const target = profile.target.trim();
  const unmountCommand = target && `umount '${target}'`;
  const warnings = target ? [] : ['Target path is required.'];
  let mountCommand = '';

  if (!isSupportedKind(kind)) {
    warnings.push(unsupportedKindSentence);
  } else if (kind === 's3' && !isFilled(profile, 's3Bucket')) {
    warnings.push('S3 bucket is required.');
  } else if (kind === 'sftp' && !isFilled(profile, 'sftpHost')) {
    warnings.push('SFTP host is required.');
  } else {
    const options = mountOptionsWithRc(profile.options, profile);
    mountCommand = `rclone mount '${remoteSpec(kind, profile)}' '${target}' --config '${configPlaceholder}' ${options}`;
    if (!isConnected(profile)) warnings.push(notConnectedWarnings[kind]);
  }
  return { kind, mountCommand, unmountCommand, warnings };
}
