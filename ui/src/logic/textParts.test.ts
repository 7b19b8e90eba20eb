import { describe, expect, it } from 'vitest';
import { Text } from '@codemirror/state';
import { partsAfter, TextBuilder } from './textParts';

/** Parts as a decoder makes them: each ends with a line break (an empty last line). */
const PARTS = [['{', '  "a": 1,', ''], ['  "b": [', '    2', ''], [''], ['  ]', '}']];

function built() {
  const builder = new TextBuilder();
  const texts = PARTS.map((lines) => builder.append(Text.of(lines)));
  return { builder, texts };
}

describe('a text built in parts', () => {
  it('is the parts one after another, each continuing the last line', () => {
    const { builder, texts } = built();
    expect(builder.text).toBe(texts.at(-1));
    expect(builder.text!.toString()).toBe('{\n  "a": 1,\n  "b": [\n    2\n  ]\n}');
    expect(new TextBuilder().text).toBeNull();
  });

  it('answers the parts after each text built on the way, which add up to the whole', () => {
    const { texts } = built();
    const whole = texts.at(-1)!;
    for (let i = 0; i < texts.length; i++) {
      const parts = partsAfter(whole, texts[i].length);
      expect(parts, `after part ${i}`).not.toBeNull();
      const rebuilt = parts!.reduce((text, part) => text.append(part), texts[i]);
      expect(rebuilt.toString(), `after part ${i}`).toBe(whole.toString());
    }
    // From nothing: every part.
    expect(partsAfter(whole, 0)).toHaveLength(PARTS.length);
  });

  it('knows only the parts of the text asked about, not those appended to its builder since', () => {
    const { texts } = built();
    expect(partsAfter(texts[1], texts[0].length)).toHaveLength(1);
    expect(partsAfter(texts[1], texts[1].length)).toEqual([]);
  });

  it('answers nothing for a length inside a part or a text not built in parts', () => {
    const { texts } = built();
    const whole = texts.at(-1)!;
    for (const length of [1, texts[0].length + 1, whole.length + 1])
      expect(partsAfter(whole, length), `length ${length}`).toBeNull();
    expect(partsAfter(Text.of(['a', 'b']), 1)).toBeNull();
  });
});
