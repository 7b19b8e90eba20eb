import type { Text } from '@codemirror/state';

/** What a built text was built from: the first `count` of `parts`, and where each ends. */
interface Built {
  parts: readonly Text[];
  ends: readonly number[];
  count: number;
}

const builtFrom = new WeakMap<Text, Built>();

/**
 * Builds a text by appending parts to it in turn, and remembers for each text built the parts
 * it was made of. Whoever holds an earlier text of the same builder can then add the parts that
 * came since one by one, each a small append at the end of a large tree, where appending all
 * that came since in one piece would rebuild much of the tree around it.
 */
export class TextBuilder {
  private readonly parts: Text[] = [];
  private readonly ends: number[] = [];
  private built: Text | null = null;

  /** The text so far, or null before the first part. */
  get text(): Text | null {
    return this.built;
  }

  /** Appends a part (its first line continues the last line so far) and answers the new text. */
  append(part: Text): Text {
    const text = this.built ? this.built.append(part) : part;
    this.parts.push(part);
    this.ends.push(text.length);
    builtFrom.set(text, { parts: this.parts, ends: this.ends, count: this.parts.length });
    this.built = text;
    return text;
  }
}

/**
 * The parts of a built text that follow its first `length` characters, in order; null when
 * the text was not built by a `TextBuilder` or no part ends exactly there.
 */
export function partsAfter(text: Text, length: number): Text[] | null {
  const built = builtFrom.get(text);
  if (!built) return null;
  if (length === 0) return built.parts.slice(0, built.count);
  // The ends only grow: the part that ends at `length` is found by halving.
  let low = 0;
  let high = built.count - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const end = built.ends[mid];
    if (end === length) return built.parts.slice(mid + 1, built.count);
    if (end < length) low = mid + 1;
    else high = mid - 1;
  }
  return null;
}
