import type { DashboardPayload, MountPreview } from './dashboard';
import type { MountProfile } from './profile';
import type { CloudSyncRootStatus } from './sync-root';

/** An S3 source found in the user's AWS or rclone configuration, or in the environment. */
export interface DetectedS3Source {
  origin: 'awsCli' | 'rcloneRemote' | 'envVars';
  name: string;
  detail: string;
  provider: string;
  region: string;
  endpoint: string;
  awsProfile: string;
  rcloneRemote: string;
}

type ProfileCommand = (args: { profile: MountProfile }) => DashboardPayload;
type IdCommand = (args: { id: string }) => DashboardPayload;
/** A null path means the default sync root. */
type SyncRootCommand = (args: { path: string | null }) => null;

/** Every native command, with its argument object and its answer. */
export interface Commands {
  load_dashboard: () => DashboardPayload;
  preview_profile: (args: { profile?: MountProfile }) => MountPreview;
  save_profile: ProfileCommand;
  delete_profile: IdCommand;
  toggle_autostart: IdCommand;

  connect_velto: ProfileCommand;
  connect_google_drive: ProfileCommand;
  connect_dropbox: ProfileCommand;
  connect_onedrive: ProfileCommand;
  connect_s3: ProfileCommand;
  connect_sftp: ProfileCommand;
  detect_s3_sources: () => DetectedS3Source[];

  mount_profile: IdCommand;
  unmount_target: (args: { target: string }) => DashboardPayload;
  refresh_remote_view: IdCommand;
  warm_remote_listing: IdCommand;
  show_vfs_cache_status: IdCommand;
  prefetch_pinned_files: IdCommand;
  measure_pinned_files: IdCommand;

  get_windows_cloud_filter_status: () => CloudSyncRootStatus;
  register_windows_cloud_sync_root: SyncRootCommand;
  connect_windows_cloud_sync_root: SyncRootCommand;
  unregister_windows_cloud_sync_root: SyncRootCommand;
  create_windows_cloud_placeholders: (args: { path: string | null; items: object[] }) => number;
}

export type Command = keyof Commands;
export type RemoteControlCommand = 'refresh_remote_view' | 'warm_remote_listing' | 'show_vfs_cache_status';
export type KeepLocalCommand = 'prefetch_pinned_files' | 'measure_pinned_files';
