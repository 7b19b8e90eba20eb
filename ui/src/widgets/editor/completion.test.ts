import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { createScope } from '../../logic/scope';
import { variableConfig } from './variables';
import { wordCompletions, worthAsking } from './completion';

const scope = createScope([
  {
    source: 'environment',
    name: 'Dev',
    variables: [{ key: 'baseUrl', value: 'https://x.test', enabled: true }],
  },
]);

/** A state whose caret sits at "|" in `text`. */
function at(text: string, options: { scope?: boolean; words?: string[] } = {}): EditorState {
  const caret = text.indexOf('|');
  return EditorState.create({
    doc: text.replace('|', ''),
    selection: EditorSelection.cursor(caret),
    extensions: [
      variableConfig.of({ scope: options.scope === false ? null : scope, define: null }),
      wordCompletions.of(options.words ?? []),
    ],
  });
}

describe('where typing opens completion', () => {
  const headers = ['Content-Type', 'Accept'];
  it.each([
    ['inside an open reference', at('{"url": "{{ba|'), true],
    ['right after "{{"', at('x {{|'), true],
    ['before auto-closed braces', at('{{ba|}}'), true],
    ['in plain JSON', at('{"url": "ba|'), false],
    ['after a closed reference', at('{{baseUrl}}/us|'), false],
    ['on the next line after "{{"', at('{{ba\nus|'), false],
    ['in an open reference without a scope', at('{{ba|', { scope: false }), false],
    ['a reference far back on a long line', at(`{{${'a'.repeat(300)}|`), false],
    ['on a word of a field with words', at('Content-Ty|', { words: headers }), true],
    ['after a word and a colon', at('Content-Type: |', { words: headers }), false],
    ['on a word of a field without words', at('Content-Ty|'), false],
    ['an open reference in a field with words', at('{{ba|', { words: headers }), true],
  ])('%s', (_name, state, expected) => {
    expect(worthAsking(state)).toBe(expected);
  });
});
