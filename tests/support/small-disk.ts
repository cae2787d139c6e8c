/** The command line that runs a program with a disk of 256 KiB at `folder`. Only it and its children see that disk. */
export function onSmallDisk(folder: string, program: string): string[] {
  const asRoot = process.getuid?.() === 0 ? [] : ['--map-root-user'];
  const script = 'mount -t tmpfs -o size=256k tmpfs "$0" && exec "$1"';
  return ['unshare', '--mount', ...asRoot, 'sh', '-c', script, folder, program];
}
