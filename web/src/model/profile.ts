import { serviceOrigin } from '../../../settings.json';

/** The kinds that can be saved, connected and mounted, in the order the editor offers them. */
export const supportedKinds = ['velto', 'googleDrive', 'dropbox', 'onedrive', 's3', 'sftp'] as const;
export type SupportedKind = (typeof supportedKinds)[number];

/** A stored profile may be of a further kind. It is listed and shown, and refused when saved. */
export type MountKind = SupportedKind | 'smb' | 'nfs' | 'rclone' | 'custom';

export const adaptiveModes = ['balanced', 'conserve', 'performance'] as const;
export type AdaptiveMode = (typeof adaptiveModes)[number];

export interface MountProfile {
  /** Empty until the profile is first saved. */
  id: string;
  name: string;
  kind: MountKind;
  source: string;
  target: string;
  options: string;
  customCommand: string;
  notes: string;
  /** One path per line. */
  keepLocalPaths: string;
  autoCreateTarget: boolean;
  veltoServerUrl: string;
  veltoAdapterUrl: string;
  veltoTokenFile: string;
  veltoConnected: boolean;
  googleDriveClientId: string;
  googleDriveClientSecret: string;
  googleDriveScope: string;
  googleDriveRootFolderId: string;
  googleDriveConnected: boolean;
  /** The bucket, optionally followed by a path inside it. */
  s3Bucket: string;
  s3Region: string;
  s3Provider: string;
  s3Endpoint: string;
  s3AwsProfile: string;
  s3AccessKeyId: string;
  s3SecretAccessKey: string;
  s3Connected: boolean;
  dropboxClientId: string;
  dropboxClientSecret: string;
  dropboxConnected: boolean;
  onedriveClientId: string;
  onedriveClientSecret: string;
  onedriveConnected: boolean;
  sftpHost: string;
  sftpUser: string;
  sftpPort: string;
  sftpKeyFile: string;
  sftpConnected: boolean;
  adaptiveControlEnabled: boolean;
  adaptiveControlMode: AdaptiveMode;
  autostartEnabled: boolean;
}

/** The fields that hold free text. */
export type TextField = {
  [Field in keyof MountProfile]: string extends MountProfile[Field] ? Field : never;
}[keyof MountProfile];

export function blankDraft(overrides: Partial<MountProfile> = {}): MountProfile {
  return {
    id: '',
    name: '',
    kind: 'velto',
    source: '',
    target: '',
    options: '',
    customCommand: '',
    notes: '',
    keepLocalPaths: '',
    autoCreateTarget: true,
    veltoServerUrl: serviceOrigin,
    veltoAdapterUrl: 'http://127.0.0.1:18780/',
    veltoTokenFile: '~/.config/quenta-s3/access-token',
    veltoConnected: false,
    googleDriveClientId: '',
    googleDriveClientSecret: '',
    googleDriveScope: 'drive',
    googleDriveRootFolderId: '',
    googleDriveConnected: false,
    s3Bucket: '',
    s3Region: '',
    s3Provider: 'AWS',
    s3Endpoint: '',
    s3AwsProfile: '',
    s3AccessKeyId: '',
    s3SecretAccessKey: '',
    s3Connected: false,
    dropboxClientId: '',
    dropboxClientSecret: '',
    dropboxConnected: false,
    onedriveClientId: '',
    onedriveClientSecret: '',
    onedriveConnected: false,
    sftpHost: '',
    sftpUser: '',
    sftpPort: '',
    sftpKeyFile: '',
    sftpConnected: false,
    adaptiveControlEnabled: false,
    adaptiveControlMode: 'balanced',
    autostartEnabled: false,
    ...overrides,
  };
}

export function isSupportedKind(kind: string): kind is SupportedKind {
  return supportedKinds.some((supported) => supported === kind);
}

export function isAdaptiveMode(mode: string): mode is AdaptiveMode {
  return adaptiveModes.some((known) => known === mode);
}

export function normalizeAdaptiveMode(mode: string): AdaptiveMode {
  return isAdaptiveMode(mode) ? mode : 'balanced';
}

/** Whether the fields hold more than white space. Drafts keep texts exactly as typed. */
export function isFilled(profile: MountProfile, ...fields: TextField[]): boolean {
  return fields.every((field) => profile[field].trim() !== '');
}

export function isConnected(profile: MountProfile): boolean {
  return isSupportedKind(profile.kind) && profile[`${profile.kind}Connected`];
}

/** A copy in which only the connected flag of the profile's own kind can be set. */
export function withoutForeignConnections(profile: MountProfile): MountProfile {
  const copy = { ...profile };
  for (const kind of supportedKinds) {
    if (kind !== profile.kind) copy[`${kind}Connected`] = false;
  }
  return copy;
}
