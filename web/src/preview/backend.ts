// In an ordinary browser there is no native side, and this backend answers in its place from sample
// data, so that every screen can be used. It runs nothing, stores nothing and contacts nothing.

import type { Command, Commands } from '../model/commands';
import { buildMountPreview } from '../model/mount-preview';
import { blankDraft } from '../model/profile';
import { unsupportedSyncRootStatus } from '../model/sync-root';
import { simulateKeepLocal, simulateRemoteControl } from './cache';
import { simulateConnect } from './connects';
import { previewDashboard } from './data';
import { simulateMount, simulateUnmount } from './mounts';
import { simulateAutostartToggle, simulateDelete, simulateSave } from './profiles';
import { sampleS3Sources } from './samples';

const latencyMs = 40;

const commands: Commands = {
  load_dashboard: () => previewDashboard(null, null),
  preview_profile: ({ profile }) => buildMountPreview(profile ?? blankDraft()),
  save_profile: ({ profile }) => simulateSave(profile),
  delete_profile: ({ id }) => simulateDelete(id),
  toggle_autostart: ({ id }) => simulateAutostartToggle(id),

  connect_velto: ({ profile }) => simulateConnect('velto', profile),
  connect_google_drive: ({ profile }) => simulateConnect('googleDrive', profile),
  connect_dropbox: ({ profile }) => simulateConnect('dropbox', profile),
  connect_onedrive: ({ profile }) => simulateConnect('onedrive', profile),
  connect_s3: ({ profile }) => simulateConnect('s3', profile),
  connect_sftp: ({ profile }) => simulateConnect('sftp', profile),
  detect_s3_sources: () => sampleS3Sources,

  mount_profile: ({ id }) => simulateMount(id),
  unmount_target: ({ target }) => simulateUnmount(target),
  refresh_remote_view: ({ id }) => simulateRemoteControl('refresh_remote_view', id),
  warm_remote_listing: ({ id }) => simulateRemoteControl('warm_remote_listing', id),
  show_vfs_cache_status: ({ id }) => simulateRemoteControl('show_vfs_cache_status', id),
  prefetch_pinned_files: ({ id }) => simulateKeepLocal('prefetch_pinned_files', id),
  measure_pinned_files: ({ id }) => simulateKeepLocal('measure_pinned_files', id),

  get_windows_cloud_filter_status: unsupportedSyncRootStatus,
  register_windows_cloud_sync_root: () => null,
  connect_windows_cloud_sync_root: () => null,
  unregister_windows_cloud_sync_root: () => null,
  create_windows_cloud_placeholders: () => 0,
};

export async function invokePreviewCommand(name: string, args: object = {}): Promise<unknown> {
  await new Promise((resolve) => setTimeout(resolve, latencyMs));
  if (!Object.hasOwn(commands, name)) throw new Error(`Unknown mock command '${name}'.`);
  const command = commands[name as Command] as (args: object) => unknown;
  // Like an answer that crossed the bridge, this one shares nothing with the data behind it.
  return structuredClone(command(args));
}
