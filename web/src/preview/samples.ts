import type { DetectedS3Source } from '../model/commands';
import { type AgentSessionSyncStatus, blankSessionStatus, type MountRecord } from '../model/dashboard';
import { blankDraft, type MountProfile } from '../model/profile';

const pinned = { keepLocalPaths: 'reports/q1.pdf\nexports/model.parquet', adaptiveControlEnabled: true };

export const sampleProfiles: readonly MountProfile[] = [
  blankDraft({
    id: 'profile-velto-work',
    name: 'Velto Work',
    kind: 'velto',
    source: 'work',
    target: 'mounts/Velto',
    options: '--dir-cache-time 10m',
    notes: 'Velto local Access Adapter sample. Login and upstream bearer token stay outside rclone.',
    veltoConnected: true,
    ...pinned,
  }),
  blankDraft({
    id: 'profile-object-archive',
    name: 'Object Archive',
    kind: 's3',
    target: 'mounts/object-archive',
    options: '--vfs-cache-mode full --dir-cache-time 10m',
    notes: 'RustFS S3-compatible object storage sample.',
    s3Bucket: 'object-archive/team',
    s3Region: 'us-east-1',
    s3Provider: 'RustFS',
    s3Endpoint: 'http://127.0.0.1:9000',
    s3Connected: true,
    ...pinned,
  }),
  blankDraft({
    id: 'profile-drive-team',
    name: 'Team Drive',
    kind: 'googleDrive',
    source: 'Shared/Finance',
    target: 'mounts/team-drive',
    options: '--vfs-cache-mode full',
    notes: 'App-managed OAuth sample for Google Drive.',
  }),
  blankDraft({
    id: 'profile-sftp-team',
    name: 'Team SFTP',
    kind: 'sftp',
    source: 'reports',
    target: 'mounts/team-sftp',
    options: '--vfs-cache-mode full',
    notes: 'SFTP sample backed by an app-managed rclone remote.',
    sftpHost: 'files.team.example',
    sftpUser: 'team',
    sftpPort: '22',
  }),
];

export const sampleMounts: readonly MountRecord[] = [
  {
    source: 'velto-profile-velto-work:work',
    target: 'mounts/Velto',
    fsType: 'macfuse',
    raw: 'velto-profile-velto-work:work on mounts/Velto (macfuse, mounted by example)',
  },
];

export const previewSessionStatus: AgentSessionSyncStatus = {
  ...blankSessionStatus(),
  state: 'inProgress',
  reportFound: true,
  reportReadable: true,
  adapterMounted: true,
  sourceMode: 'copyOnly',
  finishedAtUtc: '2026-08-02T11:15:50Z',
  scanned: 9262,
  copied: 25,
  unchanged: 13,
  skipped: 9224,
};

export const sampleS3Sources: DetectedS3Source[] = [
  {
    origin: 'awsCli',
    name: 'default',
    detail: '~/.aws/credentials',
    provider: 'AWS',
    region: 'us-east-1',
    endpoint: '',
    awsProfile: 'default',
    rcloneRemote: '',
  },
  {
    origin: 'rcloneRemote',
    name: 'rustfs-local',
    detail: '~/.config/rclone/rclone.conf',
    provider: 'RustFS',
    region: 'us-east-1',
    endpoint: 'http://127.0.0.1:9000',
    awsProfile: '',
    rcloneRemote: 'rustfs-local',
  },
];
