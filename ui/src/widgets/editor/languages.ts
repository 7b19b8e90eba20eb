import type { Extension } from '@codemirror/state';
import { Language, LanguageSupport } from '@codemirror/language';
import { json } from '@codemirror/lang-json';
import { xml } from '@codemirror/lang-xml';
import { html } from '@codemirror/lang-html';
import { javascript } from '@codemirror/lang-javascript';

type Parser = Language['parser'];

/**
 * How far past the text already parsed one parse goes before it hands back its tree. The editor
 * parses up to the end of what is on screen, and a body written on one line is all on screen:
 * a megabyte would be parsed in one go, its node list growing to millions of entries, and each
 * time that list outgrows its room it is copied whole, in one step no time check can split
 * (tens of milliseconds at a megabyte, then as long again to build the tree at the end). In
 * steps, the next parse reuses the tree of the last one, so the work is the same but each piece
 * of it stays short.
 */
export const PARSE_STEP_CHARS = 32 * 1024;

/** A stretch of new text no longer than this between two reused pieces is parsed in passing. */
export const EDIT_GAP_CHARS = 1024;

/** `inner`, except that each parse stops `PARSE_STEP_CHARS` past what its fragments cover. */
export function steppedParser(inner: Parser): Parser {
  const parser = Object.create(inner) as Parser;
  parser.createParse = (input, fragments, ranges) => {
    const parse = inner.createParse(input, fragments, ranges);
    const from = ranges[0].from;
    const to = ranges[ranges.length - 1].to;
    // What the fragments cover from the start on, over the small gaps edits leave in it: a key
    // typed into a parsed text reuses the tree after it, so its parse is not cut off there.
    let covered = from;
    for (const f of fragments) {
      if (f.from > covered + EDIT_GAP_CHARS) break;
      covered = Math.max(covered, f.to);
    }
    const stop = covered + PARSE_STEP_CHARS;
    if (stop < to) parse.stopAt(stop);
    return parse;
  };
  return parser;
}

function stepped(support: LanguageSupport): LanguageSupport {
  const { language } = support;
  return new LanguageSupport(
    new Language(language.data, steppedParser(language.parser), [], language.name),
    support.support,
  );
}

// One instance per language: a kept editor state reconfigured with the same language keeps its
// syntax tree, where a new instance would start the parse over.
const supports = new Map<string, LanguageSupport>();
const makers = new Map<string, () => LanguageSupport>([
  ['json', () => json()],
  ['xml', () => xml()],
  ['html', () => html()],
  ['javascript', () => javascript()],
]);

/** Syntax support for a body language; anything unknown is plain text. */
export function languageSupport(language: string | null | undefined): Extension {
  const make = language ? makers.get(language) : undefined;
  if (!language || !make) return [];
  let support = supports.get(language);
  if (!support) {
    support = stepped(make());
    supports.set(language, support);
  }
  return support;
}
