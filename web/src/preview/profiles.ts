import type { DashboardPayload } from '../model/dashboard';
import type { MountProfile } from '../model/profile';
import {
  answerFor,
  findProfile,
  previewDashboard,
  previewData,
  removeMounts,
  requireProfile,
  successReport,
  upsertPreviewProfile,
} from './data';
import { normalizePreviewProfile } from './normalize';

export function simulateSave(incoming: MountProfile): DashboardPayload {
  const profile = normalizePreviewProfile(incoming);
  upsertPreviewProfile(profile);
  return answerFor(profile, {
    kind: 'save',
    command: 'profiles.json update',
    message: `Saved profile '${profile.name}'.`,
  });
}

export function simulateDelete(id: string): DashboardPayload {
  const doomed = findProfile(id);
  if (doomed) removeMounts(doomed.target);
  previewData.profiles = previewData.profiles.filter((profile) => profile.id !== id);
  const report = successReport('', {
    kind: 'delete',
    command: 'profiles.json delete',
    message: `Deleted profile '${id}'.`,
  });
  return previewDashboard(previewData.profiles[0]?.id ?? null, report);
}

export function simulateAutostartToggle(id: string): DashboardPayload {
  const profile = requireProfile(id);
  const autostartEnabled = !profile.autostartEnabled;
  upsertPreviewProfile({ ...profile, autostartEnabled });
  return answerFor(profile, {
    kind: 'autostart',
    command: `launchctl ${autostartEnabled ? 'load' : 'unload'} -w ~/Library/LaunchAgents/com.harnix.velto.${id}.plist`,
    message: `Autostart ${autostartEnabled ? 'enabled' : 'disabled'} for '${profile.name}'.`,
  });
}
