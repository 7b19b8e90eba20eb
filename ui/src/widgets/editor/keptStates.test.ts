import { describe, expect, it } from 'vitest';
import { EditorState, StateEffect } from '@codemirror/state';
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import { languageSupport } from './languages';
import {
  forgetEditorStates,
  keepEditorState,
  keptCost,
  keptEditorStateCount,
  markSharedText,
  MAX_KEPT_BYTES,
  SHARED_LINE_BYTES,
  takeEditorState,
} from './keptStates';

const body = `[${'{"id":1,"tags":["a","b"]},'.repeat(2000)}{"end":true}]`;

function parsed(doc: string) {
  const state = EditorState.create({ doc, extensions: [languageSupport('json')] });
  expect(ensureSyntaxTree(state, doc.length, 5000)).not.toBeNull();
  return state;
}

describe('kept editor states', () => {
  it('a kept state comes back parsed under a fresh configuration; a changed text starts over', () => {
    const state = parsed(body);

    keepEditorState('body:a', state, body);
    const back = takeEditorState('body:a', `${body}`);
    expect(back).toBe(state);
    // Taken once: a second editor on the same key starts from its own text.
    expect(takeEditorState('body:a', body)).toBeNull();

    const reconfigure = (language: string) =>
      back!.update({ effects: StateEffect.reconfigure.of([languageSupport(language)]) }).state;
    // The parse done before hiding is there at once, where a new state starts with a part.
    expect(syntaxTree(reconfigure('json')).length).toBe(body.length);
    const fresh = EditorState.create({ doc: body, extensions: [languageSupport('json')] });
    expect(syntaxTree(fresh).length).toBeLessThan(body.length);

    keepEditorState('body:a', state, body);
    expect(takeEditorState('body:a', `${body} `)).toBeNull();
  });

  it('forgets the states its owner no longer wants, and never keeps more than its bounds of states and text', () => {
    forgetEditorStates(() => false);
    const small = EditorState.create({ doc: 'x' });
    for (const key of ['body:a', 'body:b', 'other']) keepEditorState(key, small, 'x');
    forgetEditorStates((key) => key !== 'body:a');
    expect(takeEditorState('body:a', 'x')).toBeNull();
    expect(takeEditorState('body:b', 'x')).toBe(small);
    for (let i = 0; i < 100; i++) keepEditorState(`k${i}`, small, 'x');
    expect(keptEditorStateCount()).toBe(64);
    // The oldest went first.
    expect(takeEditorState('other', 'x')).toBeNull();
    expect(takeEditorState('k99', 'x')).toBe(small);

    forgetEditorStates(() => false);
    const third = EditorState.create({ doc: 'y'.repeat(MAX_KEPT_BYTES / 3 - 1024) });
    for (const key of ['a', 'b', 'c', 'd']) keepEditorState(key, third, third.doc);
    expect(keptEditorStateCount()).toBe(3);
    expect(takeEditorState('a', third.doc)).toBeNull();
    expect(takeEditorState('d', third.doc)).toBe(third);
  });

  it('charges a text made from its value for its lines, and an edited text for its characters', () => {
    forgetEditorStates(() => false);
    // Large one-line bodies, each a third of the bound: as made from their drafts, all stay.
    const oneLine = (c: string) => {
      const value = c.repeat(MAX_KEPT_BYTES / 3);
      const state = EditorState.create({ doc: value });
      markSharedText(state.doc);
      return { value, state };
    };
    const bodies = ['a', 'b', 'c', 'd', 'e', 'f'].map((c) => ({ key: `body:${c}`, ...oneLine(c) }));
    for (const b of bodies) keepEditorState(b.key, b.state, b.value);
    expect(keptEditorStateCount()).toBe(bodies.length);
    expect(keptCost(bodies[0].state)).toBeLessThan(SHARED_LINE_BYTES + 1000);

    // Many short lines cost their line structure even when made from the value.
    const lines = Array.from({ length: 1000 }, (_, i) => `"k${i}": ${i},`).join('\n');
    const multi = EditorState.create({ doc: lines });
    markSharedText(multi.doc);
    const unparsed = keptCost(multi);
    expect(unparsed).toBeGreaterThanOrEqual(1000 * SHARED_LINE_BYTES);
    expect(unparsed).toBeLessThan(1000 * SHARED_LINE_BYTES + 1000);

    // A parsed text's tree counts beside its lines.
    const tree = parsed(body);
    markSharedText(tree.doc);
    const plain = EditorState.create({ doc: body });
    markSharedText(plain.doc);
    expect(keptCost(tree) - keptCost(plain)).toBeGreaterThan(body.length / 8);

    // An edit makes a text of the editor's own: its characters count again, and with the other
    // large texts that is over the bound, so the states hidden longest go first.
    const edited = bodies[0].state.update({ changes: { from: 0, insert: 'x' } }).state;
    expect(keptCost(edited)).toBeGreaterThanOrEqual(edited.doc.length);
    const big = EditorState.create({ doc: 'z'.repeat(MAX_KEPT_BYTES) });
    keepEditorState('body:big', big, big.doc);
    expect(keptEditorStateCount()).toBe(1);
    expect(takeEditorState('body:f', bodies[5].value)).toBeNull();
    expect(takeEditorState('body:big', big.doc)).toBe(big);

    for (const b of bodies) keepEditorState(b.key, b.state, b.value);
    keepEditorState('body:a', edited, edited.doc);
    // The edited third plus five shared ones fit; its text counts, theirs do not.
    expect(keptEditorStateCount()).toBe(bodies.length);
    keepEditorState('body:g', big, big.doc);
    expect(keptEditorStateCount()).toBe(1);
  });
});
