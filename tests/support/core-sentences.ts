// Reads the sentences of the core out of its C++ sources, so that the page's table of them can be held against them.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { projectRoot } from './sandbox';

/** A string literal of the C++ code, with the literals right after it joined to it, as the compiler joins them. */
export interface Literal {
  text: string;
  place: string;
}

/** A C++ source with its comments taken out and each literal replaced by `"#N"`, N being its index in `literals`. */
export interface ScannedSource {
  code: string;
  literals: Literal[];
}

const escapes: Record<string, string> = {
  n: '\n',
  t: '\t',
  r: '\r',
  0: '\0',
  '\\': '\\',
  '"': '"',
  "'": "'",
  '?': '?',
};

function unescape(body: string): string {
  return body.replace(/\\(x[0-9a-fA-F]+|.)/g, (_, escape: string) =>
    escape.length > 1 ? String.fromCharCode(parseInt(escape.slice(1), 16)) : (escapes[escape] ?? escape),
  );
}

/** Whether the quote at `at` separates digits, as in 1'000, rather than opening a character. */
function isDigitSeparator(source: string, at: number): boolean {
  let start = at;
  while (start > 0 && /[0-9a-zA-Z'.]/.test(source[start - 1])) start--;
  return /^[0-9]/.test(source.slice(start, at)) && source.slice(start, at) !== 'u8';
}

export function scanSource(source: string, file: string): ScannedSource {
  const literals: Literal[] = [];
  let code = '';
  let at = 0;
  const lineAt = (offset: number) => source.slice(0, offset).split('\n').length;
  /** The literal that the code ends in, to which a literal right after it belongs. */
  let open: Literal | null = null;

  while (at < source.length) {
    const rest = source.slice(at);
    const raw = /^(?:u8|[LuU])?R"([^(\s]*)\(/.exec(rest);
    const plain = /^(?:u8|[LuU])?"/.exec(rest);
    if (rest.startsWith('//')) {
      const end = source.indexOf('\n', at);
      at = end === -1 ? source.length : end;
      continue;
    } else if (rest.startsWith('/*')) {
      at = source.indexOf('*/', at) + 2;
      code += ' ';
      continue;
    } else if (raw || plain) {
      let text: string;
      const start = at;
      if (raw) {
        const end = source.indexOf(`)${raw[1]}"`, at + raw[0].length);
        text = source.slice(at + raw[0].length, end);
        at = end + raw[1].length + 2;
      } else {
        const body = /^((?:[^"\\\n]|\\.)*)"/.exec(source.slice(at + plain![0].length))!;
        text = unescape(body[1]);
        at += plain![0].length + body[0].length;
      }
      if (open) {
        open.text += text;
      } else {
        open = { text, place: `${file}:${lineAt(start)}` };
        code += `"#${literals.length}"`;
        literals.push(open);
      }
      continue;
    } else if (source[at] === "'" && !isDigitSeparator(source, at)) {
      const character = /^'(?:[^'\\]|\\.)*'/.exec(rest)!;
      code += character[0];
      at += character[0].length;
    } else {
      code += source[at];
      at++;
    }
    if (!/\s/.test(source[at - 1])) open = null;
  }
  return { code, literals };
}

/** The index of the end of the expression that starts at `from`: a `;`, or a `,` or closing bracket of its own level. */
function expressionEnd(code: string, from: number): number {
  let depth = 0;
  for (let at = from; at < code.length; at++) {
    const character = code[at];
    if ('([{'.includes(character)) depth++;
    else if (')]}'.includes(character) && depth-- === 0) return at;
    else if (character === ';' || (character === ',' && depth === 0)) return at;
  }
  return code.length;
}

/** The index of the bracket that closes a call whose arguments start at `from`. */
function callEnd(code: string, from: number): number {
  let depth = 0;
  for (let at = from; at < code.length; at++) {
    if ('([{'.includes(code[at])) depth++;
    else if (')]}'.includes(code[at]) && depth-- === 0) return at;
  }
  return code.length;
}

const literalsIn = (code: string) => [...code.matchAll(/"#(\d+)"/g)].map(([, index]) => Number(index));

/**
 * The sentences that the core can send to the page, each as the whole of a failure, a report's message or a preview's
 * warning. A literal of the C++ code is one when it is
 * 1. the sentence of `failure(`, `Failure(` or `.or_explain(`,
 * 2. in the expression that is given to a `message`, as in `.message = ok ? "Done." : "Failed."`,
 * 3. handed to `warnings.emplace_back(` or `warnings.push_back(`, or
 * 4. anywhere else, when it reads as a whole sentence: it starts with a capital letter and ends with a full stop, on
 *    one line. The tables of kinds, of providers and of cache actions keep their sentences so.
 * A literal that starts in lower case is a reason, which another sentence takes after its colon ("Failed to start
 * rclone mount: no mount after 30 s"), so it needs no row of the page. A literal that starts with no letter at all,
 * such as "{}", passes on a text that was made elsewhere.
 */
export function sentencesOf({ code, literals }: ScannedSource): Literal[] {
  const chosen = new Set<number>();
  const add = (indexes: number[]) => indexes.forEach((index) => chosen.add(index));

  for (const call of code.matchAll(/(?:\bfailure|\bFailure|\.or_explain)\(\s*"#(\d+)"/g))
    add([Number(call[1])]);
  for (const call of code.matchAll(/\bwarnings\.(?:emplace_back|push_back)\(\s*"#(\d+)"/g))
    add([Number(call[1])]);
  for (const assignment of code.matchAll(/\bmessage\s*=(?!=)/g)) {
    const from = assignment.index + assignment[0].length;
    add(literalsIn(code.slice(from, expressionEnd(code, from))));
  }
  // The message of a static_assert is for whoever builds Velto, never for the page.
  const forTheCompiler = new Set(
    [...code.matchAll(/\bstatic_assert\(/g)].flatMap((call) => {
      const from = call.index + call[0].length;
      return literalsIn(code.slice(from, callEnd(code, from)));
    }),
  );
  literals.forEach(({ text }, index) => {
    if (/^\p{Lu}[^\n]* [^\n]*\.$/u.test(text) && !forTheCompiler.has(index)) chosen.add(index);
  });
  return [...chosen]
    .sort((a, b) => a - b)
    .map((index) => literals[index])
    .filter(({ text }) => /^\p{Lu}/u.test(text));
}

function sourcesUnder(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.(cpp|hpp)$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name))
    .sort();
}

/**
 * Code whose sentences never reach the page's toasts. The start of the program and the shell fail before the page is
 * there, the updater only into the log, and the sync root's commands answer the file-map panel, which shows their
 * sentences as they are, as it shows all its texts in one language.
 */
const notForToasts = /^src\/(shell|updater|cloud_filter)\/|^src\/main\.cpp$|^src\/desktop\/desktop\.cpp$/;

export interface CoreSources {
  /** Every literal of the core, wherever it is used. */
  literals: Literal[];
  /** Those that reach the page's toasts as whole sentences. */
  sentences: Literal[];
}

export function readCoreSources(root = projectRoot): CoreSources {
  const sources: CoreSources = { literals: [], sentences: [] };
  for (const path of sourcesUnder(join(root, 'src'))) {
    const file = relative(root, path);
    const scanned = scanSource(readFileSync(path, 'utf8'), file);
    sources.literals.push(...scanned.literals);
    if (!notForToasts.test(file)) sources.sentences.push(...sentencesOf(scanned));
  }
  return sources;
}

/** A sentence as the core sends it, with sample text in place of each of its values. */
export function filled(sentence: string, sample = 'x'): string {
  return sentence.replace(/\{\{|\}\}|\{[^{}]*\}/g, (marker) =>
    marker === '{{' ? '{' : marker === '}}' ? '}' : sample,
  );
}
