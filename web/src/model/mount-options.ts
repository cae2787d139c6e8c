import { type AdaptiveMode, type MountProfile, normalizeAdaptiveMode } from './profile';

/** Flags with their values, in the order in which they join the mount line. */
type Flags = Record<string, string>;

const defaultMountFlags: Flags = { '--vfs-cache-mode': 'full' };

const adaptivePresets: Record<AdaptiveMode, Flags> = {
  conserve: {
    '--vfs-cache-min-free-space': '10G',
    '--vfs-cache-max-size': '4G',
    '--vfs-cache-max-age': '15m',
    '--poll-interval': '0',
    '--transfers': '1',
    '--checkers': '2',
    '--bwlimit': '4M',
    '--buffer-size': '4M',
  },
  balanced: {
    '--vfs-cache-min-free-space': '10G',
    '--vfs-cache-max-size': '20G',
    '--poll-interval': '1m',
    '--transfers': '2',
    '--checkers': '4',
    '--buffer-size': '8M',
  },
  performance: {
    '--vfs-cache-min-free-space': '10G',
    '--vfs-cache-max-size': '50G',
    '--poll-interval': '30s',
    '--transfers': '4',
    '--checkers': '8',
    '--buffer-size': '16M',
  },
};

function splitOptions(options: string): string[] {
  return options.split(/\s+/).filter(Boolean);
}

function isFlag(token: string, flag: string): boolean {
  return token === flag || token.startsWith(`${flag}=`);
}

function hasOption(options: string, flag: string): boolean {
  return splitOptions(options).some((token) => isFlag(token, flag));
}

/** Removes `plainFlag`, and each of `valueFlags` together with its value. */
function stripFlags(tokens: string[], plainFlag: string, valueFlags: string[]): string[] {
  const kept: string[] = [];
  let isValue = false;
  for (const token of tokens) {
    if (isValue) isValue = false;
    else if (valueFlags.includes(token)) isValue = true;
    else if (![plainFlag, ...valueFlags].some((flag) => isFlag(token, flag))) kept.push(token);
  }
  return kept;
}

function stripRcOptions(options: string): string {
  // A certificate would make the remote control speak TLS, which nothing that calls it could check on loopback.
  const valueFlags = [
    '--rc-addr',
    '--rc-user',
    '--rc-pass',
    '--rc-htpasswd',
    '--rc-realm',
    '--rc-cert',
    '--rc-key',
    '--rc-client-ca',
  ];
  return stripFlags(splitOptions(options), '--rc', valueFlags)
    .filter((token) => token !== '--rc-no-auth')
    .join(' ');
}

function stripDaemonOptions(options: string): string[] {
  return stripFlags(splitOptions(options), '--daemon', ['--daemon-wait', '--daemon-timeout']);
}

/** 32-bit FNV-1a over UTF-16 code units. The native side hashes UTF-8, which agrees for ASCII only. */
function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let index = 0; index < text.length; index++) {
    hash = Math.imul(hash ^ text.charCodeAt(index), 16777619) >>> 0;
  }
  return hash;
}

export function rcPort({ id, target, name }: MountProfile): number {
  return 55720 + (fnv1a(id.trim() || target.trim() || name.trim()) % 5000);
}

function rcAddress(profile: MountProfile): string {
  return `127.0.0.1:${rcPort(profile)}`;
}

/** The user's options, then the defaults that they leave open, then Velto's own remote control. */
export function mountOptionsWithRc(options: string, profile: MountProfile): string {
  const chosen = stripDaemonOptions(stripRcOptions(options));
  const preset = profile.adaptiveControlEnabled
    ? adaptivePresets[normalizeAdaptiveMode(profile.adaptiveControlMode)]
    : {};
  const defaults = Object.entries({ ...defaultMountFlags, ...preset })
    .filter(([flag]) => !hasOption(chosen.join(' '), flag))
    .flat();
  return [...chosen, ...defaults, '--rc', '--rc-addr', rcAddress(profile), '--rc-no-auth'].join(' ');
}
