// Prints every file of a folder as a `PageFile` initialiser, its content compressed with Brotli.
import { readFileSync, readdirSync } from 'node:fs';
import { promisify } from 'node:util';
import { brotliCompress } from 'node:zlib';

const folder = process.argv[2];

const pathsUnder = (path) =>
  readdirSync(folder + path, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? pathsUnder(`${path}/${entry.name}`) : `${path}/${entry.name}`,
  );

// A compiler reads one long string far faster than a list of numbers.
const literal = (bytes) => `"${Array.from(bytes, (byte) => `\\${byte.toString(8)}`).join('')}"`;

async function initialiser(path) {
  const content = readFileSync(folder + path);
  const compressed = await promisify(brotliCompress)(content);
  return `PageFile { ${JSON.stringify(path)}, ${content.length}, { ${literal(compressed)}, ${compressed.length} } },`;
}

console.log((await Promise.all(pathsUnder('').sort().map(initialiser))).join('\n'));
