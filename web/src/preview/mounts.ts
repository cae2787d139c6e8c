import type { DashboardPayload } from '../model/dashboard';
import { buildMountPreview, unsupportedKindSentence } from '../model/mount-preview';
import { isConnected, isSupportedKind, type SupportedKind } from '../model/profile';
import { remoteSpec } from '../model/remote-names';
import {
  answerFor,
  isMounted,
  previewDashboard,
  previewData,
  removeMounts,
  requireProfile,
  successReport,
} from './data';

const connectionNames: Record<SupportedKind, string> = {
  velto: 'Velto',
  googleDrive: 'Google Drive OAuth',
  dropbox: 'Dropbox OAuth',
  onedrive: 'OneDrive OAuth',
  s3: 'S3',
  sftp: 'SFTP',
};

export function simulateMount(id: string): DashboardPayload {
  const profile = requireProfile(id);
  const { kind, target, name } = profile;
  if (!isSupportedKind(kind)) throw new Error(unsupportedKindSentence);
  if (!isConnected(profile))
    throw new Error(`Connect ${connectionNames[kind]} before mounting this profile.`);

  const command = buildMountPreview(profile).mountCommand;
  if (!isMounted(target)) {
    previewData.mounts.unshift({ source: remoteSpec(kind, profile), target, fsType: kind, raw: command });
  }
  return answerFor(profile, { kind: 'mount', command, message: `Mounted '${name}'.` });
}

export function simulateUnmount(target: string): DashboardPayload {
  removeMounts(target);
  const owner = previewData.profiles.find((profile) => profile.target === target);
  const report = successReport(target, {
    kind: 'unmount',
    command: `umount '${target}'`,
    message: 'Unmount completed.',
  });
  return previewDashboard(owner?.id ?? null, report);
}
