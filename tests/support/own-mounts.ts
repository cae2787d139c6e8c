/** The command line that runs a shell script with a copy of the system's mounts, which is then its own to change. */
export function withOwnMounts(script: string, ...args: string[]): string[] {
  const asRoot = process.getuid?.() === 0 ? [] : ['--map-root-user'];
  return ['unshare', '--mount', ...asRoot, 'sh', '-c', script, ...args];
}

/** The command line that runs a program with a disk of 256 KiB at `folder`. Only it and its children see that disk. */
export function onSmallDisk(folder: string, program: string): string[] {
  return withOwnMounts('mount -t tmpfs -o size=256k tmpfs "$0" && exec "$1"', folder, program);
}
