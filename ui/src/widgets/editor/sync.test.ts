import { describe, expect, it } from 'vitest';
import { EditorState, Text, Transaction } from '@codemirror/state';
import { TextBuilder } from '../../logic/textParts';
import { appendTransactions } from './sync';
import { programmatic } from './programmatic';

/** A body built a slice at a time, and the texts it went through. */
function body(slices: number) {
  const builder = new TextBuilder();
  const texts: Text[] = [];
  for (let i = 0; i < slices; i++)
    texts.push(builder.append(Text.of([`line ${i}a`, `line ${i}b`, ''])));
  return texts;
}

function applied(state: EditorState, transactions: readonly Transaction[]) {
  return transactions.length ? transactions[transactions.length - 1].state : state;
}

describe('adding to a read-only text at its end', () => {
  it('takes the parts that came since one transaction each, and ends with the whole text', () => {
    const texts = body(6);
    const whole = texts.at(-1)!;
    const cases = [
      { shown: texts[0], transactions: 5 },
      { shown: texts[3], transactions: 2 },
      // Shown from elsewhere and cut inside a part: what follows comes in one piece.
      { shown: whole.slice(0, texts[2].length - 3), transactions: 1 },
      { shown: Text.empty, transactions: 6 },
    ];
    for (const { shown, transactions: count } of cases) {
      const state = EditorState.create({ doc: shown });
      const transactions = appendTransactions(state, whole);
      expect(transactions, `shown ${shown.length}`).toHaveLength(count);
      expect(applied(state, transactions).doc.toString(), `shown ${shown.length}`).toBe(
        whole.toString(),
      );
      for (const tr of transactions) {
        expect(tr.annotation(programmatic)).toBe(true);
        expect(tr.annotation(Transaction.addToHistory)).toBe(false);
      }
    }
  });

  it('takes at most the parts asked for, ending where the text built on the way did', () => {
    const texts = body(6);
    const whole = texts.at(-1)!;
    const state = EditorState.create({ doc: texts[1] });
    for (const most of [1, 2, 4]) {
      const transactions = appendTransactions(state, whole, most);
      expect(transactions, `${most} parts`).toHaveLength(most);
      expect(applied(state, transactions).doc.toString()).toBe(texts[1 + most].toString());
    }
    expect(appendTransactions(state, whole, 10)).toHaveLength(4);
  });

  it('adds the rest of a string, and nothing to a text that already has it all', () => {
    const state = EditorState.create({ doc: 'top\nof' });
    const transactions = appendTransactions(state, 'top\nof the body\nend');
    expect(transactions).toHaveLength(1);
    expect(applied(state, transactions).doc.toString()).toBe('top\nof the body\nend');
    const whole = body(2).at(-1)!;
    expect(appendTransactions(EditorState.create({ doc: whole }), whole)).toEqual([]);
  });
});
