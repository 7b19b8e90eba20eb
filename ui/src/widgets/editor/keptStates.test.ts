import { describe, expect, it } from 'vitest';
import { EditorState, StateEffect } from '@codemirror/state';
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import { languageSupport } from './languages';
import {
  forgetEditorStates,
  keepEditorState,
  keptEditorStateCount,
  MAX_KEPT_CHARS,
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
    const third = EditorState.create({ doc: 'y'.repeat(MAX_KEPT_CHARS / 3) });
    for (const key of ['a', 'b', 'c', 'd']) keepEditorState(key, third, third.doc);
    expect(keptEditorStateCount()).toBe(3);
    expect(takeEditorState('a', third.doc)).toBeNull();
    expect(takeEditorState('d', third.doc)).toBe(third);
  });
});
