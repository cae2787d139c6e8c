import { html } from 'lit';

/**
 * A text in which a path may break after each of its separators. Browsers break a path only where it overflows,
 * inside a name, and Korean, which keeps a particle with the word before it, makes the path and its particle one
 * long word.
 */
export function withPathBreaks(text: string) {
  const parts = text.split(/(?<=[/\\])(?=[^/\\])/);
  return parts.map((part, index) => (index === 0 ? part : html`<wbr />${part}`));
}
