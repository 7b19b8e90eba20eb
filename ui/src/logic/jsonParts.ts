/**
 * JSON text written piece by piece, so a document holding megabytes (a request with a large body)
 * can be written out between other work instead of in one call that holds the page.
 */

import { nextTask } from './nextTask';

/** About how many characters of text one piece covers. */
export const JSON_PIECE_CHARS = 32 * 1024;

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/**
 * The JSON string literal of `text` (quotes included) in pieces of about `pieceChars` source
 * characters each. A surrogate pair is never split, so every piece is escaped exactly as the
 * whole would be.
 */
export function* jsonStringParts(
  text: string,
  pieceChars: number = JSON_PIECE_CHARS,
): Generator<string> {
  if (text.length <= pieceChars) {
    yield JSON.stringify(text);
    return;
  }
  const step = Math.max(2, pieceChars);
  let from = 0;
  let first = true;
  while (from < text.length) {
    let to = Math.min(text.length, from + step);
    if (to < text.length && isHighSurrogate(text.charCodeAt(to - 1))) to--;
    const escaped = JSON.stringify(text.slice(from, to));
    const open = first ? 0 : 1;
    const close = to === text.length ? escaped.length : escaped.length - 1;
    yield escaped.slice(open, close);
    first = false;
    from = to;
  }
}

const isPlainObject = (v: object): boolean => {
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
};

// What JSON.stringify leaves out of an object (and writes as null in an array).
const skipped = (v: unknown): boolean =>
  v === undefined || typeof v === 'function' || typeof v === 'symbol';

/**
 * The text `JSON.stringify(value)` gives, as pieces whose concatenation is exactly that text:
 * small members are gathered into pieces of about `pieceChars`, a long string is cut across
 * several. Plain objects, arrays and strings are walked; anything else (numbers, objects with
 * `toJSON`, class instances) is written by JSON.stringify itself. Gives nothing for a value
 * JSON.stringify writes as undefined.
 */
export function* jsonParts(
  value: unknown,
  pieceChars: number = JSON_PIECE_CHARS,
): Generator<string> {
  let buffer = '';
  function* put(text: string): Generator<string> {
    buffer += text;
    if (buffer.length >= pieceChars) {
      yield buffer;
      buffer = '';
    }
  }
  function* walk(v: unknown): Generator<string> {
    if (typeof v === 'string') {
      if (v.length <= pieceChars) {
        yield* put(JSON.stringify(v));
        return;
      }
      if (buffer) {
        yield buffer;
        buffer = '';
      }
      yield* jsonStringParts(v, pieceChars);
      return;
    }
    if (
      typeof v !== 'object' ||
      v === null ||
      typeof (v as { toJSON?: unknown }).toJSON === 'function'
    ) {
      yield* put(JSON.stringify(v) ?? 'null');
      return;
    }
    if (Array.isArray(v)) {
      yield* put('[');
      for (let i = 0; i < v.length; i++) {
        if (i > 0) yield* put(',');
        const item: unknown = v[i];
        if (skipped(item)) yield* put('null');
        else yield* walk(item);
      }
      yield* put(']');
      return;
    }
    if (!isPlainObject(v)) {
      yield* put(JSON.stringify(v));
      return;
    }
    yield* put('{');
    let first = true;
    for (const k of Object.keys(v)) {
      const member: unknown = (v as Record<string, unknown>)[k];
      if (skipped(member)) continue;
      yield* put(first ? `${JSON.stringify(k)}:` : `,${JSON.stringify(k)}:`);
      first = false;
      yield* walk(member);
    }
    yield* put('}');
  }
  if (skipped(value)) return;
  yield* walk(value);
  if (buffer) yield buffer;
}

const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/** How long one turn of piecewise work may hold the page before giving it back. */
export const SLICE_BUDGET_MS = 8;

/**
 * Runs through `pieces`, handing each to `take`, and gives the page a turn whenever a turn has
 * lasted `budgetMs`: work that fits in one turn finishes without waiting at all.
 */
export async function inTurns<T>(
  pieces: Iterable<T>,
  take: (piece: T) => void,
  budgetMs: number = SLICE_BUDGET_MS,
): Promise<void> {
  let started = now();
  for (const piece of pieces) {
    take(piece);
    if (now() - started >= budgetMs) {
      await nextTask();
      started = now();
    }
  }
}

/** JSON.stringify(value), written in turns of at most about `budgetMs` each. */
export async function jsonTextInTurns(
  value: unknown,
  budgetMs: number = SLICE_BUDGET_MS,
): Promise<string> {
  const parts: string[] = [];
  await inTurns(jsonParts(value), (part) => parts.push(part), budgetMs);
  return parts.join('');
}
