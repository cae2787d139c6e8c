import { messages as englishMessages } from './en/messages';
import { providers as englishProviders } from './en/providers';
import { screens as englishScreens } from './en/screens';
import { messages as koreanMessages } from './ko/messages';
import { providers as koreanProviders } from './ko/providers';
import { screens as koreanScreens } from './ko/screens';

const en = { ...englishScreens, ...englishProviders, ...englishMessages };
const ko = { ...koreanScreens, ...koreanProviders, ...koreanMessages };

export const resources = { en: { translation: en }, ko: { translation: ko } };

/** A counted text is stored in a "_one" and an "_other" form, and asked for without the suffix. */
type WithoutPluralSuffix<Name> = Name extends `${infer Bare}_${'one' | 'other'}` ? Bare : Name;

type Paths<Tree> = {
  [Name in keyof Tree & string]: Tree[Name] extends string
    ? WithoutPluralSuffix<Name>
    : `${Name}.${Paths<Tree[Name]>}`;
}[keyof Tree & string];

/** The dotted path of a text. A key that does not exist fails the type check. */
export type TextKey = Paths<typeof en>;

/** The values for a text's "{{name}}" markers. */
export type TextValues = Record<string, string | number>;
