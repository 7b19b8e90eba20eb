import { describe, expect, it } from 'vitest';
import { EditorState } from '@codemirror/state';
import { ensureSyntaxTree, language, syntaxTree } from '@codemirror/language';
import { jsonLanguage } from '@codemirror/lang-json';
import { xml } from '@codemirror/lang-xml';
import { html } from '@codemirror/lang-html';
import { javascript } from '@codemirror/lang-javascript';
import { TreeFragment, type Tree } from '@lezer/common';
import { EDIT_GAP_CHARS, languageSupport, PARSE_STEP_CHARS, steppedParser } from './languages';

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
