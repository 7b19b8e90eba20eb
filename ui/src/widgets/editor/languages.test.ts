import { describe, expect, it } from 'vitest';
import { EditorState } from '@codemirror/state';
import { ensureSyntaxTree, language, syntaxTree, syntaxTreeAvailable } from '@codemirror/language';
import { jsonLanguage } from '@codemirror/lang-json';
import { xml } from '@codemirror/lang-xml';
import { html } from '@codemirror/lang-html';
import { javascript } from '@codemirror/lang-javascript';
import { TreeFragment, type Tree } from '@lezer/common';
import {
  EDIT_GAP_CHARS,
  graft,
  languageSupport,
  PARSE_STEP_CHARS,
  REREAD_CHARS,
  steppedParser,
} from './languages';

// A large body on one line, the way a minified request body is pasted.
const oneLineJson = `[${'{"id":1,"name":"row","tags":["a","b"]},'.repeat(2500)}{"end":true}]`;

/** The tree's nodes in order with their ranges, as one text (quick to compare when equal). */
function nodes(tree: Tree): string {
  const out: string[] = [];
  tree.iterate({ enter: (n) => void out.push(`${n.name}@${n.from}-${n.to}`) });
  return out.join(' ');
}

/** Parses the way the editor does: each parse hands back a tree, the next one reuses it. */
function parseInSteps(parser: ReturnType<typeof steppedParser>, text: string) {
  let fragments: readonly TreeFragment[] = [];
  let tree: Tree | null = null;
  const stops: number[] = [];
  for (let parsed = 0; parsed < text.length;) {
    const parse = parser.startParse(text, fragments);
    stops.push(parse.stoppedAt ?? text.length);
    let done: Tree | null = null;
    while (!(done = parse.advance()));
    parsed = parse.stoppedAt ?? text.length;
    fragments = TreeFragment.addTree(done, fragments, parse.stoppedAt !== null);
    tree = done;
  }
  return { tree: tree!, stops };
}

const xmlText = `<list>${'<item id="1"><name>row</name><tag>a</tag></item>'.repeat(1800)}</list>`;
const htmlText = `<ul>${'<li class="row"><b>row</b> <i>a</i></li>'.repeat(1800)}</ul><script>let a = [1, 2];</script>`;
const jsText = `const rows = [${'{ id: 1, name: "row", tags: ["a", "b"] }, '.repeat(1800)}];`;

describe('parsing a large text in steps', () => {
  it.each([
    ['json', jsonLanguage.parser, oneLineJson],
    ['xml', xml().language.parser, xmlText],
    ['html', html().language.parser, htmlText],
    ['javascript', javascript().language.parser, jsText],
  ])('%s: the tree built step by step is the tree of one parse', (_, inner, text) => {
    expect(text.length).toBeGreaterThan(2 * PARSE_STEP_CHARS);
    const { tree, stops } = parseInSteps(steppedParser(inner), text);
    // Each parse goes one step past where the last one's tree ends (a token crossing the stop
    // makes that a little past the stop) and no further.
    expect(stops.length).toBeGreaterThanOrEqual(Math.floor(text.length / PARSE_STEP_CHARS));
    stops.forEach((stop, i) => {
      const last = i === 0 ? 0 : stops[i - 1];
      if (stop === text.length) expect(stop - last).toBeLessThanOrEqual(PARSE_STEP_CHARS + 64);
      else expect(stop - last).toBeGreaterThanOrEqual(PARSE_STEP_CHARS);
      expect(stop - last).toBeLessThanOrEqual(PARSE_STEP_CHARS + 64);
    });
    expect(tree.length).toBe(text.length);
    expect(nodes(tree)).toBe(nodes(inner.parse(text)));
  });

  it('a text within one step is parsed in one go, and a range is stepped from its own start', () => {
    const parser = steppedParser(jsonLanguage.parser);
    expect(parser.startParse('{"a":[1,2]}').stoppedAt).toBeNull();
    const from = 1000;
    const parse = parser.startParse(oneLineJson, [], [{ from, to: oneLineJson.length }]);
    expect(parse.stoppedAt).toBe(from + PARSE_STEP_CHARS);
  });

  // The parse after an edit starts over at the edit; new text of up to a gap's length is parsed in
  // passing and the tree after it reused, a longer stretch is parsed in steps like any new text.
  it.each([
    ['a typed key', 'x', null],
    ['a paste of a gap', 'y'.repeat(EDIT_GAP_CHARS), null],
    ['a longer paste', '"z",'.repeat(EDIT_GAP_CHARS), 1000 + PARSE_STEP_CHARS],
  ])(
    'after %s in a large parsed text, the parse stops where it should',
    (_, inserted, stoppedAt) => {
      const lines = `[\n${'  {"id": 1, "name": "row", "tags": ["a", "b"]},\n'.repeat(5000)}  {}\n]`;
      expect(lines.length).toBeGreaterThan(4 * PARSE_STEP_CHARS);
      const parser = steppedParser(jsonLanguage.parser);
      const before = parseInSteps(parser, lines).tree;
      const text = lines.slice(0, 1000) + inserted + lines.slice(1000);
      const fragments = TreeFragment.applyChanges(TreeFragment.addTree(before), [
        { fromA: 1000, toA: 1000, fromB: 1000, toB: 1000 + inserted.length },
      ]);
      const parse = parser.startParse(text, fragments);
      expect(parse.stoppedAt).toBe(stoppedAt);
      let tree: Tree | null = null;
      while (!(tree = parse.advance()));
      if (stoppedAt === null) expect(nodes(tree)).toBe(nodes(jsonLanguage.parser.parse(text)));
    },
  );

  it('an editor state parses a one-line body many steps long to its end with the same tree', () => {
    const state = EditorState.create({ doc: oneLineJson, extensions: [languageSupport('json')] });
    const tree = ensureSyntaxTree(state, oneLineJson.length, 60_000);
    expect(tree?.length).toBe(oneLineJson.length);
    expect(nodes(tree!)).toBe(nodes(jsonLanguage.parser.parse(oneLineJson)));
  });

  it('each language is one object, so a state reconfigured with it keeps its tree', () => {
    for (const name of ['json', 'xml', 'html', 'javascript']) {
      expect(languageSupport(name)).toBe(languageSupport(name));
    }
    const state = EditorState.create({ doc: '{"a":1}', extensions: [languageSupport('json')] });
    expect(state.facet(language)?.name).toBe('json');
    expect(syntaxTree(state).type.name).toBe('JsonText');
    expect(languageSupport('text')).toEqual([]);
    expect(languageSupport('toString')).toEqual([]);
    expect(languageSupport(null)).toEqual([]);
  });
});

// Typing into a large parsed text the way the editor parses it: after each key the fragments of
// the last tree are moved over the edit and parses run one after another until one hands back a
// tree of the whole text. `advances` counts the parser's turns, the measure of the work done.
function typeAndParse(
  parser: ReturnType<typeof steppedParser>,
  start: string,
  at: number,
  keys: string,
) {
  let text = start;
  let fragments: readonly TreeFragment[] = TreeFragment.addTree(
    plainJsonOrInner(parser).parse(text),
  );
  const states: { text: string; tree: Tree; parses: number; advances: number; plain: number }[] =
    [];
  for (const [i, key] of [...keys].entries()) {
    const pos = at + i;
    text = text.slice(0, pos) + key + text.slice(pos);
    fragments = TreeFragment.applyChanges(fragments, [
      { fromA: pos, toA: pos, fromB: pos, toB: pos + 1 },
    ]);
    // The work the parser on its own would do for the same key, for comparison.
    const alone = parser === plainJson ? null : plainJson.startParse(text, fragments);
    let plain = 0;
    while (alone && !alone.advance()) plain++;
    let parses = 0;
    let advances = 0;
    let tree: Tree | null = null;
    for (let parsed = 0; parsed < text.length; parses++) {
      // Never an endless loop: each parse gets further, so a few of them reach the end.
      expect(parses).toBeLessThan(text.length / PARSE_STEP_CHARS + 8);
      const parse = parser.startParse(text, fragments);
      let done: Tree | null = null;
      while (!(done = parse.advance())) advances++;
      parsed = parse.stoppedAt ?? text.length;
      fragments = TreeFragment.addTree(done, fragments, parse.stoppedAt !== null);
      tree = done;
    }
    expect(tree!.length).toBe(text.length);
    states.push({ text, tree: tree!, parses, advances, plain });
  }
  return states;
}

const plainJson = jsonLanguage.parser;
// The parser a stepped one wraps: one parse of it reads the whole text.
const plainJsonOrInner = (parser: object) => Object.getPrototypeOf(parser) as typeof plainJson;
const hasError = (tree: Tree, from: number, to: number) => {
  let found = false;
  tree.iterate({ from, to, enter: (n) => void (found ||= n.type.isError) });
  return found;
};
const record = (i: number) => `{"id": ${i}, "name": "Person ${i}", "email": "u${i}@example.test"}`;
const records = Array.from({ length: 3000 }, (_, i) => record(i));
const jsonOnOneLine = `[${records.join(',')}]`;
const jsonOnLines = `[\n${records.join(',\n')}\n]`;

describe('typing into a large parsed text', () => {
  // `"k":1,` typed before a property: the `"` makes the text after it read the other way round,
  // the second `"` makes it whole again but for the text up to the next string, and the comma
  // makes it valid again.
  it.each([
    ['one line, middle', jsonOnOneLine, jsonOnOneLine.indexOf('"name"', jsonOnOneLine.length >> 1)],
    ['one line, start', jsonOnOneLine, jsonOnOneLine.indexOf('"name"')],
    ['one line, end', jsonOnOneLine, jsonOnOneLine.lastIndexOf('"name"')],
    ['lines, middle', jsonOnLines, jsonOnLines.indexOf('"name"', jsonOnLines.length >> 1)],
    ['lines, start', jsonOnLines, jsonOnLines.indexOf('"name"')],
  ])(
    '%s: each key is parsed to the end, and the valid text as a fresh parse reads it',
    (_, text, at) => {
      expect(text.length).toBeGreaterThan(8 * REREAD_CHARS);
      const states = typeAndParse(steppedParser(jsonLanguage.parser), text, at, '"k":1,');
      const last = states[states.length - 1];
      expect(last.text.slice(at, at + 12)).toBe('"k":1,"name"');
      expect(hasError(plainJson.parse(last.text), 0, last.text.length)).toBe(false);
      expect(nodes(last.tree)).toBe(nodes(plainJson.parse(last.text)));
      // Before the edit the tree is the fresh parse's, whatever came after.
      for (const state of states) {
        const fresh = plainJson.parse(state.text);
        const before = (tree: Tree) => {
          const out: string[] = [];
          tree.iterate({
            to: at,
            enter: (n) => void (n.to <= at - 64 && out.push(`${n.name}@${n.from}-${n.to}`)),
          });
          return out.join(' ');
        };
        expect(before(state.tree) === before(fresh)).toBe(true);
      }
    },
  );

  it('a `"` in a one-line text costs a window of rereading, and the rest keeps its old reading', () => {
    const at = jsonOnOneLine.indexOf('"name"', jsonOnOneLine.length >> 1);
    const [quote, letter, close] = typeAndParse(
      steppedParser(jsonLanguage.parser),
      jsonOnOneLine,
      at,
      '"k"',
    );
    // The parser alone rereads the whole rest with errors all the way, for both keys.
    for (const state of [quote, letter]) {
      expect(
        hasError(plainJson.parse(state.text), state.text.length - 1000, state.text.length),
      ).toBe(true);
      expect(state.advances).toBeLessThan(state.plain / 8);
      expect(state.parses).toBe(1);
      // Near the edit the text reads broken, as it is; far past it the old nodes stay, so it does
      // not turn plain or inverted.
      expect(hasError(state.tree, at, at + 2000)).toBe(true);
      const far = state.text.length - 5000;
      expect(hasError(state.tree, far, far + 2000)).toBe(false);
      const property = state.tree.resolveInner(state.text.indexOf('"name"', far) + 1, 1);
      expect(property.name).toBe('PropertyName');
      expect(property.parent?.name).toBe('Property');
    }
    // Whole again: the old nodes after the edit are taken up again, not read once more.
    expect(close.advances).toBeLessThan(quote.plain / 8);
    expect(hasError(close.tree, close.text.length - 5000, close.text.length)).toBe(false);
  });

  it('a stop asked for past the window, as for the end of what is on screen, still ends there', () => {
    const at = jsonOnOneLine.indexOf('"name"', jsonOnOneLine.length >> 1);
    const text = `${jsonOnOneLine.slice(0, at)}"${jsonOnOneLine.slice(at)}`;
    const fragments = TreeFragment.applyChanges(
      TreeFragment.addTree(plainJson.parse(jsonOnOneLine)),
      [{ fromA: at, toA: at, fromB: at, toB: at + 1 }],
    );
    const upto = text.length - 1000;
    const parse = steppedParser(jsonLanguage.parser).startParse(text, fragments);
    parse.stopAt(upto);
    let advances = 0;
    let tree: Tree | null = null;
    while (!(tree = parse.advance())) advances++;
    // The tree reaches the end with the old pieces; the editor counts it parsed up to its stop.
    expect(parse.stoppedAt).toBe(upto);
    expect(tree.length).toBe(text.length);
    expect(hasError(tree, upto - 5000, upto)).toBe(false);
    const alone = plainJson.startParse(text, fragments);
    alone.stopAt(upto);
    let plain = 0;
    while (!alone.advance()) plain++;
    expect(advances).toBeLessThan(plain / 8);
  });

  it.each([
    ['javascript', javascript().language.parser, `const rows = [${records.join(', ')}];`],
    [
      'xml',
      xml().language.parser,
      `<list>${records.map((r) => `<item a="${r.length}">x</item>`).join('')}</list>`,
    ],
  ])('%s on one line: a quote typed into it is parsed to the end', (_, inner, text) => {
    const at = text.indexOf('x', text.length >> 1);
    const states = typeAndParse(steppedParser(inner), text, at, '"');
    expect(states[0].tree.length).toBe(states[0].text.length);
  });

  it('an editor state with the text read broken past its edit has a tree of all of it', () => {
    const at = jsonOnOneLine.indexOf('"name"', jsonOnOneLine.length >> 1);
    let state = EditorState.create({ doc: jsonOnOneLine, extensions: [languageSupport('json')] });
    ensureSyntaxTree(state, state.doc.length, 60_000);
    state = state.update({ changes: { from: at, insert: '"' } }).state;
    const tree = ensureSyntaxTree(state, state.doc.length, 60_000);
    expect(tree?.length).toBe(state.doc.length);
    expect(syntaxTreeAvailable(state, state.doc.length)).toBe(true);
    state = state.update({ changes: { from: at + 1, insert: 'k"' } }).state;
    ensureSyntaxTree(state, state.doc.length, 60_000);
    expect(syntaxTreeAvailable(state, state.doc.length)).toBe(true);
    const end = state.doc.length;
    expect(hasError(syntaxTree(state), end - 5000, end)).toBe(false);
  });
});

describe('graft', () => {
  it('puts the old pieces lying wholly after the head at their places, and nothing in between', () => {
    const text = jsonOnOneLine.slice(0, 20_000) + ']';
    const old = plainJson.parse(text);
    // An edit of 3 characters at 5000 moved the old tree's text after it by 3.
    const fragments = TreeFragment.applyChanges(TreeFragment.addTree(old), [
      { fromA: 5000, toA: 5000, fromB: 5000, toB: 5003 },
    ]);
    const head = plainJson.parse(text.slice(0, 6000));
    const tree = graft(head, fragments, 0, text.length + 3);
    expect(tree.length).toBe(text.length + 3);
    // Each piece after the head is a node of the old tree, moved by the edit.
    const oldNodes = new Set<string>();
    old.iterate({ enter: (n) => void oldNodes.add(`${n.name}@${n.from + 3}-${n.to + 3}`) });
    let after = 0;
    let first = Infinity;
    tree.iterate({
      from: 6000,
      enter: (n) => {
        if (n.from <= 6000 || n.name === 'JsonText') return;
        after++;
        first = Math.min(first, n.from);
        expect(oldNodes.has(`${n.name}@${n.from}-${n.to}`)).toBe(true);
      },
    });
    expect(after).toBeGreaterThan(1000);
    // The old nodes the head's end cut through are not taken: their text shows plain.
    expect(first).toBeGreaterThan(6001);
    expect(first).toBeLessThan(6000 + REREAD_CHARS);
    expect(tree.resolveInner(6001, 1).name).toBe('JsonText');
    expect(tree.resolveInner(first, 1).from).toBe(first);
  });
});
