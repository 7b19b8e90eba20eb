import { describe, expect, it } from 'vitest';
import { Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { rememberTextSizes, startFromKnownTextSizes } from './textSizes';

const GUESS = { lineHeight: 14, charWidth: 7, textHeight: 14 };

// A view as far as these functions look at it: its wrapping, its text, and the parts of
// CodeMirror's view state that hold the guessed sizes and place the gaps of a long line.
function fakeView({
  lines = 1,
  wrapping = false,
  sizes = GUESS,
  placesGaps = true,
}: {
  lines?: number;
  wrapping?: boolean;
  sizes?: typeof GUESS;
  placesGaps?: boolean;
} = {}) {
  const heightOracle = { ...sizes, lineLength: 30 };
  const calls: string[] = [];
  const viewState = {
    heightOracle,
    ...(placesGaps
      ? {
          // Gaps are sized by the character width the guess holds when they are placed.
          ensureLineGaps: (current: unknown[]) => {
            calls.push(`place from ${current.length} at ${heightOracle.charWidth}`);
            return ['gaps'];
          },
          updateLineGaps: (gaps: unknown) => calls.push(`use ${JSON.stringify(gaps)}`),
        }
      : {}),
  };
  const view = {
    lineWrapping: wrapping,
    state: { doc: Text.of(Array.from({ length: lines }, (_, i) => `line ${i}`)) },
    viewState,
    dispatch: (transaction: unknown) => calls.push(`dispatch ${JSON.stringify(transaction)}`),
  };
  return { view: view as unknown as EditorView, heightOracle, calls };
}

const MEASURED = { lineHeight: 19.375, charWidth: 7.5, textHeight: 15 };

describe('starting a long line from the text sizes last measured', () => {
  it('keeps the guess while nothing was measured', () => {
    const { view, heightOracle, calls } = fakeView();
    startFromKnownTextSizes(view);
    expect(heightOracle).toMatchObject(GUESS);
    expect(calls).toEqual([]);
  });

  it('a text of one unwrapped line takes the sizes, then its gaps are placed by them and drawn', () => {
    rememberTextSizes(fakeView({ sizes: MEASURED }).view);
    const { view, heightOracle, calls } = fakeView();
    startFromKnownTextSizes(view);
    expect(heightOracle).toMatchObject(MEASURED);
    expect(calls).toEqual(['place from 0 at 7.5', 'use ["gaps"]', 'dispatch {}']);
  });

  it('leaves many lines, a wrapped line and a view state of another shape as they are', () => {
    rememberTextSizes(fakeView({ sizes: MEASURED }).view);
    const cases = [
      { name: 'many lines', view: fakeView({ lines: 40 }) },
      { name: 'wrapped', view: fakeView({ wrapping: true }) },
      { name: 'no gap placing', view: fakeView({ placesGaps: false }) },
    ];
    for (const c of cases) {
      startFromKnownTextSizes(c.view.view);
      expect(c.view.heightOracle, c.name).toMatchObject(GUESS);
      expect(c.view.calls, c.name).toEqual([]);
    }
  });

  it('follows the latest measure', () => {
    rememberTextSizes(fakeView({ sizes: MEASURED }).view);
    const later = { lineHeight: 21.5, charWidth: 8.25, textHeight: 17 };
    rememberTextSizes(fakeView({ sizes: later }).view);
    const { view, heightOracle } = fakeView();
    startFromKnownTextSizes(view);
    expect(heightOracle).toMatchObject(later);
  });
});
