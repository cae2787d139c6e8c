import { expect, test } from 'vitest';
import { exactMessages, messagePatterns, unsentSentenceKeys } from '../../web/src/i18n/native-sentences';
import type { TextKey } from '../../web/src/i18n/texts';
import { filled, type Literal, readCoreSources, scanSource, sentencesOf } from '../support/core-sentences';

/** Sentences of the core that the page shows as they are, and why. */
const untranslated = new Map([
  [
    'Command {} not found',
    "The page calls only the commands of its own table, which scripts/lint holds against the core's.",
  ],
  [
    'Command {} not allowed by ACL',
    "Only a page that is not the application's own, in its own window, is refused.",
  ],
  ['Failed to read the call: {}', "Only a call that the page's bridge did not write."],
  ['Unexpected failure: {}', "A fault of Velto, whose reason is the C++ library's own English."],
  ['Velto is quitting', 'A reason, which "Failed to start rclone mount: {}" takes after its colon.'],
  ['Velto is quitting, so the mount stays.', 'Only while Velto quits, when the page goes away.'],
  ['Ended after {} s without a result.', 'Ends the error output of a run, which the page shows as it is.'],
  ['Ended because Velto is quitting.', 'Ends the error output of a run, which the page shows as it is.'],
]);

const rowOf = (message: string) =>
  exactMessages.get(message) ?? messagePatterns.find(([pattern]) => pattern.test(message))?.[1];
const where = (literals: Literal[]) => [...new Set(literals.map(({ place }) => place))].join(', ');

function byText(literals: Literal[]): Map<string, Literal[]> {
  const found = new Map<string, Literal[]>();
  for (const literal of literals) found.set(literal.text, [...(found.get(literal.text) ?? []), literal]);
  return found;
}

const core = readCoreSources();
const sentences = byText(core.sentences);

test('the sentences are found on every way to the page, whole, and without the reasons', () => {
  const source = String.raw`
    Result<> act(Profile const& profile) {
        // return failure("In a comment.");
        char const quote = '"';
        auto const raw = R"(not "closed" here)";
        long const many = 1'000;
        if (a) return failure("Whole sentence {}.", profile.name);
        if (b) return Failure("Says \"hi\".");
        if (c) return failure("a reason {}, for another sentence's colon", 1);
        if (d) return failure("{}", other);
        TRY(save().or_explain("Wrapping '{}': {}", profile.id));
        report.message = ok ? "Done: {}" : "Not done";
        ActionReport const next { .command = "rclone about", .message = fmt::format("Joined "
            /* by the compiler */ "over two lines.", 1) };
        preview.warnings.emplace_back("A warning, without a full stop");
        constexpr Row rows[] { { .slug = "drive", .sentence = "A sentence of a table." }, { "s3", "Another one." } };
        tray.add("Show Velto");
        std::string remark = "not a sentence.";
        static_assert(sizeof(Row) > 0, "Told to whoever builds it.");
    }`;
  expect(sentencesOf(scanSource(source, 'fixture.cpp')).map(({ text }) => text)).toEqual([
    'Whole sentence {}.',
    'Says "hi".',
    "Wrapping '{}': {}",
    'Done: {}',
    'Not done',
    'Joined over two lines.',
    'A warning, without a full stop',
    'A sentence of a table.',
    'Another one.',
  ]);
});

test('every sentence of the core is translated by the page, or is said to be shown as it is', () => {
  const missing = [...sentences]
    .filter(([text]) => !rowOf(filled(text)) && !untranslated.has(text))
    .map(
      ([text, literals]) => `${JSON.stringify(text)} (${where(literals)}) has no row in native-sentences.ts`,
    );
  const stale = [...untranslated.keys()]
    .filter((text) => !sentences.has(text) || rowOf(filled(text)))
    .map((text) =>
      sentences.has(text)
        ? `${JSON.stringify(text)} is translated now, so it is not to be listed as untranslated`
        : `${JSON.stringify(text)} is no longer a sentence of the core, so it is not to be listed as untranslated`,
    );
  expect([...missing, ...stale]).toEqual([]);
});

test('every row of the page matches a text of the core, unless it is marked as one that no core sends', () => {
  // Any literal may be the sentence, even one that reaches the page in a report's output, which the rule leaves out.
  const lines = core.literals.flatMap(({ text }) => filled(text).split('\n'));
  const rows: (readonly [TextKey, (line: string) => boolean])[] = [
    ...[...exactMessages].map(([sentence, key]) => [key, (line: string) => line === sentence] as const),
    ...messagePatterns.map(([pattern, key]) => [key, (line: string) => pattern.test(line)] as const),
  ];
  const keys = new Set(rows.map(([key]) => key));
  const wrong = rows.flatMap(([key, matches]) => {
    const sent = lines.some(matches);
    if (!sent && !unsentSentenceKeys.has(key)) return [`the row of ${key} matches no text of the core`];
    if (sent && unsentSentenceKeys.has(key))
      return [`the row of ${key} is marked as unsent, but the core sends it`];
    return [];
  });
  wrong.push(...[...unsentSentenceKeys].filter((key) => !keys.has(key)).map((key) => `${key} is no row`));
  expect(wrong).toEqual([]);
});
