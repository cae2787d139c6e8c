// Each *.bench.mjs file exports a function that gives a list of { name, value, unit, atMost?, atLeast? }.
import { readdirSync } from 'node:fs';

function verdict({ value, atMost, atLeast }) {
  if (atMost !== undefined) return `at most ${atMost}: ${value <= atMost ? 'met' : 'MISSED'}`;
  if (atLeast !== undefined) return `at least ${atLeast}: ${value >= atLeast ? 'met' : 'MISSED'}`;
  return '';
}

const wanted = process.argv.slice(2);
for (const file of readdirSync(new URL('.', import.meta.url))) {
  const [name, kind] = file.split('.');
  if (kind !== 'bench' || (wanted.length > 0 && !wanted.includes(name))) continue;

  console.log(`\n${name}`);
  const { default: measure } = await import(`./${name}.bench.mjs`);
  for (const figure of await measure()) {
    const value = String(Number(figure.value.toPrecision(3)));
    console.log(
      `  ${figure.name.padEnd(58)}${value.padStart(8)} ${figure.unit.padEnd(12)}${verdict(figure)}`.trimEnd(),
    );
  }
}
