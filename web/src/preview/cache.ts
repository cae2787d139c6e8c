import type { KeepLocalCommand, RemoteControlCommand } from '../model/commands';
import type { DashboardPayload } from '../model/dashboard';
import { unsupportedKindSentence } from '../model/mount-preview';
import { isSupportedKind, type MountProfile } from '../model/profile';
import { answerFor, isMounted, requireProfile } from './data';
import { splitKeepLocalPaths } from './normalize';

const blockBytes = 4096;

const remoteControlCalls = {
  refresh_remote_view: {
    call: 'vfs/refresh recursive=false',
    result: { status: 'ok' },
    outcome: 'Remote view refreshed',
  },
  warm_remote_listing: {
    call: 'vfs/refresh recursive=true _async=true',
    result: { status: 'ok' },
    outcome: 'Remote listing warm-up started',
  },
  show_vfs_cache_status: {
    call: 'vfs/stats',
    result: { bytesUsed: 123456, status: 'mock' },
    outcome: 'VFS cache status loaded',
  },
};

const keepLocalReads = {
  prefetch_pinned_files: {
    program: 'prefetch-vfs-cache',
    describeFile: (bytes: number) => `${bytes} bytes`,
    summarize: (files: number, bytes: number) => `Prefetched ${files} file(s), ${bytes} byte(s) total.`,
    outcome: 'Keep Local prefetch completed',
  },
  measure_pinned_files: {
    program: 'measure-vfs-cache',
    describeFile: (bytes: number) =>
      `first ${bytes} bytes in 18.00 ms (0.22 MiB/s); cached ${bytes} bytes in 2.00 ms (1.95 MiB/s); ` +
      'cached-read ratio 9.00x',
    summarize: (files: number, bytes: number) =>
      `Measured ${files} pinned file(s), ${bytes} byte(s) first-read total, ${bytes} byte(s) cached-read total.\n` +
      'Total first-read time 18.00 ms, cached-read time 2.00 ms, aggregate cached-read ratio 9.00x.',
    outcome: 'Pinned file read measurement completed',
  },
};

function requireMountedProfile(id: string): MountProfile {
  const profile = requireProfile(id);
  if (!isSupportedKind(profile.kind)) throw new Error(unsupportedKindSentence);
  if (!isMounted(profile.target)) throw new Error('Mount this profile before using VFS cache controls.');
  return profile;
}

function isConserving(profile: MountProfile): boolean {
  return profile.adaptiveControlEnabled && profile.adaptiveControlMode === 'conserve';
}

function cacheAnswer(
  profile: MountProfile,
  outcome: string,
  command: string,
  stdout: string,
): DashboardPayload {
  return answerFor(profile, { kind: 'cache', command, stdout, message: `${outcome} for '${profile.name}'.` });
}

function deferral(profile: MountProfile, command: string): DashboardPayload {
  const reason = 'Deferred because conserve mode is enabled.';
  return cacheAnswer(profile, 'Adaptive sync deferred', `adaptive-control ${command}`, reason);
}

export function simulateRemoteControl(command: RemoteControlCommand, id: string): DashboardPayload {
  const profile = requireMountedProfile(id);
  if (command === 'warm_remote_listing' && isConserving(profile)) return deferral(profile, command);

  const { call, result, outcome } = remoteControlCalls[command];
  return cacheAnswer(
    profile,
    outcome,
    `rclone rc --url http://127.0.0.1:55720/ ${call}`,
    JSON.stringify(result),
  );
}

export function simulateKeepLocal(command: KeepLocalCommand, id: string): DashboardPayload {
  const profile = requireMountedProfile(id);
  const paths = splitKeepLocalPaths(profile.keepLocalPaths);
  if (paths.length === 0) throw new Error('Add at least one Keep Local path before prefetching.');
  if (isConserving(profile)) return deferral(profile, command);

  const { program, describeFile, summarize, outcome } = keepLocalReads[command];
  const quoted = [profile.target, ...paths].map((path) => `'${path}'`);
  const lines = paths.map(
    (path, index) => `${profile.target}/${path} - ${describeFile((index + 1) * blockBytes)}`,
  );
  lines.push(summarize(paths.length, paths.length * blockBytes));
  return cacheAnswer(profile, outcome, [program, ...quoted].join(' '), lines.join('\n'));
}
