// The size of the page's files as the executable carries them: each compressed with Brotli.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync } from 'node:zlib';

function compressedBytes(path) {
  if (!statSync(path).isDirectory()) return brotliCompressSync(readFileSync(path)).length;
  return readdirSync(path).reduce((total, name) => total + compressedBytes(join(path, name)), 0);
}

export default async function () {
  const value = compressedBytes(fileURLToPath(new URL('../../dist', import.meta.url))) / 1024;
  return [{ name: 'page files, compressed', value, unit: 'KiB', atMost: 150 }];
}
