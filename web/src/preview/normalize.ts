import { unsupportedKindSentence } from '../model/mount-preview';
import {
  blankDraft,
  isSupportedKind,
  type MountProfile,
  normalizeAdaptiveMode,
  type TextField,
  withoutForeignConnections,
} from '../model/profile';
import { findProfile } from './data';

const emptyWhenMissing: TextField[] = [
  'name',
  'source',
  'target',
  'options',
  'customCommand',
  'notes',
  'googleDriveClientId',
  'googleDriveClientSecret',
  'googleDriveRootFolderId',
];
const storedWhenMissing: TextField[] = [
  's3Bucket',
  's3Region',
  's3Endpoint',
  's3AwsProfile',
  's3AccessKeyId',
  's3SecretAccessKey',
  'sftpHost',
  'sftpUser',
  'sftpPort',
  'sftpKeyFile',
];
const storedWhenBlank: TextField[] = ['veltoServerUrl', 'veltoAdapterUrl', 'veltoTokenFile', 's3Provider'];

export function splitKeepLocalPaths(text = ''): string[] {
  const paths = text.split('\n').map((line) => line.trim().replace(/^(\.\/)+/, ''));
  return [...new Set(paths.filter(Boolean))];
}

/** The profile to store for an incoming one. Throws the sentence of the first check that fails. */
export function normalizePreviewProfile(incoming: Partial<MountProfile>): MountProfile {
  const stored = findProfile(incoming.id) ?? blankDraft();
  const profile = { ...stored, ...incoming };

  for (const field of emptyWhenMissing) profile[field] = (incoming[field] ?? '').trim();
  for (const field of storedWhenMissing) profile[field] = (incoming[field] ?? stored[field]).trim();
  for (const field of storedWhenBlank) profile[field] = incoming[field]?.trim() || stored[field];
  profile.id = incoming.id || `profile-${Date.now()}`;
  profile.keepLocalPaths = splitKeepLocalPaths(incoming.keepLocalPaths ?? stored.keepLocalPaths).join('\n');
  profile.googleDriveScope = incoming.googleDriveScope?.trim() || 'drive';
  profile.adaptiveControlEnabled = incoming.adaptiveControlEnabled ?? stored.adaptiveControlEnabled;
  profile.adaptiveControlMode = normalizeAdaptiveMode(
    incoming.adaptiveControlMode ?? stored.adaptiveControlMode,
  );

  const refusal = refusalOf(profile);
  if (refusal) throw new Error(refusal);
  return withoutForeignConnections(profile);
}

function refusalOf(profile: MountProfile): string | undefined {
  if (!profile.name) return 'Profile name is required.';
  if (!profile.target) return 'Target path is required.';
  if (profile.googleDriveClientSecret && !profile.googleDriveClientId) {
    return 'Google Drive client secret requires a matching client id.';
  }
  if (!isSupportedKind(profile.kind)) return unsupportedKindSentence;
  if (profile.kind === 's3' && !profile.s3Bucket) return 'S3 bucket is required for s3 profiles.';
  if (profile.kind === 'sftp' && !profile.sftpHost) return 'SFTP host is required for sftp profiles.';
  return undefined;
}
