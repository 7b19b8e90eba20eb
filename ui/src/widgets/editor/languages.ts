import type { Extension } from '@codemirror/state';
import { Language, LanguageSupport } from '@codemirror/language';
import { Tree, TreeBuffer, type PartialParse, type TreeFragment } from '@lezer/common';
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

/**
 * How much text a parse after an edit may read again, past where it last took a piece of the old
 * tree, before it checks whether the text there still reads the way it did. A `"` typed into a
 * body on one line makes everything after it read the other way round (strings become the text
 * between them): nothing of the old tree fits any more, and reading the rest of a megabyte with
 * errors everywhere costs about as much as the first parse did, on every key, until the string is
 * closed. Past this much, a parse that finds errors where it stands keeps the old tree for the
 * rest instead (see `graft`).
 */
export const REREAD_CHARS = 8 * 1024;

/** A move of the parse this long in one turn is a piece of the old tree taken whole. */
const REUSE_JUMP_CHARS = 256;

/**
 * How far back from its end a stopped parse's tree is searched for errors, leaving out the last
 * stretch, where the parse's forced end puts empty error nodes of its own.
 */
const ERROR_CHECK_CHARS = 2048;
const FORCED_END_CHARS = 64;

/** Room left at the open ends of old fragments: a token there may have looked past them. */
const FRAGMENT_MARGIN = 25;

/**
 * `inner`, except that each parse stops `PARSE_STEP_CHARS` past what its fragments cover, and one
 * that reads old text again gives up where that reads broken (see `RereadingParse`).
 */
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
    return fragments.length && ranges.length === 1
      ? new RereadingParse(parse, fragments, from, to)
      : parse;
  };
  return parser;
}

/**
 * A parse over text parsed before, which gives up reading old text again once that reads as
 * broken: past `REREAD_CHARS` without taking a piece of the old tree, it stops where it is, and
 * if its tree has errors near there, the tree for the rest is made of the old pieces (`graft`).
 * That tree covers the whole text, so the editor parses no further until the next edit; the
 * edit that makes the text whole again is read up to the old pieces and takes them from there.
 * A parse that stops without errors near its end hands back its tree like any stepped parse,
 * and the next one goes on from it.
 */
class RereadingParse implements PartialParse {
  private base: number;
  private last: number;
  private fragment = 0;
  private ownStop: number | null = null;
  private requested: number | null = null;
  private grafted = false;

  constructor(
    private readonly inner: PartialParse,
    private readonly fragments: readonly TreeFragment[],
    private readonly from: number,
    private readonly to: number,
  ) {
    this.base = this.last = inner.parsedPos;
  }

  get parsedPos() {
    return this.inner.parsedPos;
  }

  get stoppedAt() {
    return this.grafted ? this.requested : this.inner.stoppedAt;
  }

  stopAt(pos: number) {
    this.requested = this.requested === null ? pos : Math.min(this.requested, pos);
    this.inner.stopAt(pos);
  }

  advance(): Tree | null {
    const tree = this.inner.advance();
    // A stop asked for from outside comes before ours or not at all (`stopAt` never moves one
    // forward), so a parse that reached our stop is one to finish our way.
    if (tree) return this.ownStop !== null ? this.finish(tree) : tree;
    const pos = this.inner.parsedPos;
    if (pos - this.last >= REUSE_JUMP_CHARS || !this.isOld(pos)) this.base = pos;
    this.last = pos;
    if (this.ownStop === null && pos - this.base >= REREAD_CHARS) {
      const stoppedAt = this.inner.stoppedAt;
      if (stoppedAt === null || stoppedAt > pos) {
        this.ownStop = pos;
        this.inner.stopAt(pos);
      }
    }
    return null;
  }

  /** Whether old fragments cover `pos`, that is, the text there was parsed before. */
  private isOld(pos: number): boolean {
    const { fragments } = this;
    while (this.fragment < fragments.length && fragments[this.fragment].to <= pos) this.fragment++;
    for (let i = this.fragment; i < fragments.length && fragments[i].from <= pos; i++) {
      if (fragments[i].to > pos) return true;
    }
    return false;
  }

  private finish(tree: Tree): Tree {
    const end = this.from + tree.length;
    const length = tree.length;
    if (end >= this.to || !hasError(tree, length - ERROR_CHECK_CHARS, length - FORCED_END_CHARS))
      return tree;
    this.grafted = true;
    return graft(tree, this.fragments, this.from, this.to);
  }
}

/** Whether `tree` has an error node ending between `from` and `to`. */
function hasError(tree: Tree, from: number, to: number): boolean {
  let found = false;
  tree.iterate({
    from: Math.max(0, from),
    to,
    enter: (node) => {
      if (node.type.isError && node.to <= to) found = true;
      return !found;
    },
  });
  return found;
}

/**
 * `head`, a tree of the text from `from` up to its length, followed by the largest pieces of the
 * old trees in `fragments` that lie wholly after it, as one tree reaching `to`. Text between the
 * pieces has no nodes and shows plain.
 */
export function graft(
  head: Tree,
  fragments: readonly TreeFragment[],
  from: number,
  to: number,
): Tree {
  const children: (Tree | TreeBuffer)[] = [...head.children];
  const positions: number[] = [...head.positions];
  let pos = from + head.length;
  for (const f of fragments) {
    const start = Math.max(pos, f.openStart ? f.from + FRAGMENT_MARGIN : f.from);
    const end = f.openEnd ? f.to - FRAGMENT_MARGIN : f.to;
    if (end <= start) continue;
    // Tree positions are document positions plus the fragment's offset.
    const taken = takePieces(f.tree, -f.offset, start, end, from, children, positions);
    if (taken > pos) pos = taken;
  }
  return new Tree(head.type, children, positions, to - from);
}

/**
 * Adds the largest children of `tree` (starting at document position `at`) lying wholly within
 * `start`..`end` to `children`, positioned from `origin`; answers where the last one ends.
 */
function takePieces(
  tree: Tree,
  at: number,
  start: number,
  end: number,
  origin: number,
  children: (Tree | TreeBuffer)[],
  positions: number[],
): number {
  let reached = start;
  for (let i = 0; i < tree.children.length; i++) {
    const child = tree.children[i];
    const childFrom = at + tree.positions[i];
    const childTo = childFrom + child.length;
    if (childTo <= start) continue;
    if (childFrom >= end) break;
    if (childFrom >= start && childTo <= end) {
      children.push(child);
      positions.push(childFrom - origin);
      reached = childTo;
    } else if (child instanceof Tree) {
      reached = Math.max(
        reached,
        takePieces(child, childFrom, start, end, origin, children, positions),
      );
    }
  }
  return reached;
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
