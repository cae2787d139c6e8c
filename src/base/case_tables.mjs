// Writes the Unicode tables of lower_case.cpp. They are made at build time so that Linux and Windows sort alike.
import { writeFileSync } from 'node:fs';

const characters = [];
for (let code = 0; code <= 0x10ffff; code++) {
  if (code < 0xd800 || code > 0xdfff) characters.push({ code, text: String.fromCodePoint(code) });
}

const literal = (text) => `"${[...Buffer.from(text)].map((byte) => `\\x${byte.toString(16)}`).join('')}"`;

const mappings = characters
  .filter(({ text }) => text.toLowerCase() !== text)
  .map(({ code, text }) => [code, literal(text.toLowerCase())]);

function rangesOf(property) {
  const ranges = [];
  for (const { code } of characters.filter(({ text }) => property.test(text))) {
    const last = ranges.at(-1);
    if (last?.[1] === code - 1) last[1] = code;
    else ranges.push([code, code]);
  }
  return ranges;
}

const table = (declaration, rows) =>
  `constexpr ${declaration}[] = {\n${rows.map((row) => `    { ${row.join(', ')} },\n`).join('')}};\n`;

writeFileSync(
  process.argv[2],
  table('Mapping lower_case_mappings', mappings) +
    table('Range cased_ranges', rangesOf(/\p{Cased}/u)) +
    table('Range case_ignorable_ranges', rangesOf(/\p{Case_Ignorable}/u)),
);
