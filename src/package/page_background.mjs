// Prints the colour of the built page's background as the bytes of a C++ initialiser: red, green, blue. The window
// takes it from here, and shows it until the page is drawn. The page sets it on its body, as its theme's token.
import { readFileSync } from 'node:fs';

const folder = process.argv[2];

/** The rules of a stylesheet that apply whatever the medium, in order: those within an at-rule are left out. */
function topLevelRules(css) {
  const rules = [];
  let [depth, start, selector] = [0, 0, ''];
  for (let at = 0; at < css.length; at++) {
    if (css[at] === '{') {
      if (depth === 0) [selector, start] = [css.slice(start, at).trim(), at + 1];
      depth++;
    } else if (css[at] === '}') {
      depth--;
      if (depth === 0) {
        rules.push({ selector, body: css.slice(start, at) });
        start = at + 1;
      }
    }
  }
  return rules;
}

/** The last value that the rules for the selector give the property, as the cascade would take it. */
function lastValue(rules, selector, property) {
  const declaration = new RegExp(`(?:^|;)\\s*${property}\\s*:\\s*([^;]+)`, 'g');
  const values = rules
    .filter((rule) => rule.selector.split(',').some((each) => each.trim() === selector))
    .flatMap((rule) => [...rule.body.matchAll(declaration)].map((match) => match[1].trim()));
  return values.at(-1);
}

function bytesOf(colour) {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(colour ?? '')?.[1];
  if (!hex) return undefined;
  const full = hex.length === 3 ? [...hex].map((digit) => digit + digit).join('') : hex;
  return [0, 2, 4].map((at) => `0x${full.slice(at, at + 2)}`);
}

const index = readFileSync(`${folder}/index.html`, 'utf8');
const sheets = [...index.matchAll(/<link\b[^>]*>/g)]
  .filter(([tag]) => /\brel="stylesheet"/.test(tag))
  .map(([tag]) => /\bhref="([^"]+)"/.exec(tag)[1]);
const rules = sheets.flatMap((sheet) => topLevelRules(readFileSync(folder + sheet, 'utf8')));

const background = lastValue(rules, 'body', 'background') ?? lastValue(rules, 'body', 'background-color');
const token = /^var\(\s*(--[\w-]+)/.exec(background ?? '')?.[1];
const colour = token ? lastValue(rules, ':root', token) : background;
const bytes = bytesOf(colour);
if (!bytes) {
  console.error(
    `The page's background is ${background}, which is ${colour}: no colour that the window can take.`,
  );
  process.exit(1);
}
console.log(bytes.join(', '));
