import type { ActionReport, DashboardPayload } from '../model/dashboard';
import { buildMountPreview } from '../model/mount-preview';
import { blankDraft, type MountProfile } from '../model/profile';
import { previewSessionStatus, sampleMounts, sampleProfiles } from './samples';

/** All that the preview backend remembers. It lasts until the page is unloaded. */
export const previewData = { profiles: [...sampleProfiles], mounts: [...sampleMounts] };

export function findProfile(id: string | null | undefined): MountProfile | undefined {
  return previewData.profiles.find((profile) => profile.id === id);
}

export function requireProfile(id: string): MountProfile {
  const profile = findProfile(id);
  if (!profile) throw new Error(`Profile '${id}' was not found.`);
  return profile;
}

export function upsertPreviewProfile(profile: MountProfile): void {
  const index = previewData.profiles.findIndex(({ id }) => id === profile.id);
  if (index < 0) previewData.profiles.push(profile);
  else previewData.profiles[index] = profile;
}

export function isMounted(target: string): boolean {
  return previewData.mounts.some((mount) => mount.target === target);
}

export function removeMounts(target: string): void {
  previewData.mounts = previewData.mounts.filter((mount) => mount.target !== target);
}

export function previewDashboard(focus: string | null, action: ActionReport | null): DashboardPayload {
  return {
    profiles: [...previewData.profiles].sort((left, right) => left.name.localeCompare(right.name)),
    mounts: previewData.mounts,
    preview: buildMountPreview(findProfile(focus) ?? previewData.profiles[0] ?? blankDraft()),
    action,
    focusProfileId: focus,
    agentSessionSync: previewSessionStatus,
  };
}

type Outcome = Pick<ActionReport, 'kind' | 'command' | 'message'> & { stdout?: string };

export function successReport(
  target: string,
  { kind, command, stdout = '', message }: Outcome,
): ActionReport {
  return { kind, target, command, success: true, stdout, stderr: '', code: 0, message, asksAttention: false };
}

/** The answer to a command that succeeded on a profile. */
export function answerFor(profile: MountProfile, outcome: Outcome): DashboardPayload {
  return previewDashboard(profile.id, successReport(profile.target, outcome));
}
