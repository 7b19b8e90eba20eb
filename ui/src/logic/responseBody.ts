import { Text } from '@codemirror/state';
import { TextBuilder } from './textParts';
import type { BodyKind, ResponseMeta } from './types';

/** Longer texts are shown plain, without folding: highlighting them would stall the page. */
export const HIGHLIGHT_LIMIT = 3 * 1024 * 1024;
/** Only this many bytes of a body are fetched and decoded. */
export const TEXT_LIMIT = 40 * 1024 * 1024;
export const BODY_CACHE_ENTRIES = 12;
/**
 * Twelve bodies of 40 MiB would hold about 1 GB of decoded text in the page, so the cache also
 * drops its oldest entries once the text it holds passes this many characters.
 */
export const BODY_CACHE_TEXT_BUDGET = 160 * 1024 * 1024;

/**
 * The top of a large body is asked for on its own first, so that it is on screen before the
 * whole of what is shown has crossed from the back end. A few screens of lines: the editor is
 * built around it in the same task as the response view, and the slices that follow add the rest.
 */
export const TOP_BYTES = 32 * 1024;

/** Bodies longer than this many bytes are decoded a slice at a time, between other work. */
export const SLICED_DECODE_BYTES = 2 * 1024 * 1024;
/** The first slice is small; later ones are sized by how long the one before took. */
const FIRST_SLICE_BYTES = 128 * 1024;
const MIN_SLICE_BYTES = 16 * 1024;
const MAX_SLICE_BYTES = 256 * 1024;
/**
 * Milliseconds of decoding each slice aims at. Well under a frame: a garbage collection that
 * lands in the same task must still leave it short.
 */
export const SLICE_MS = 5;

/**
 * A decoded body: a string, or for a large one the editor's own line tree, which the editor takes
 * as it is instead of splitting megabytes of text into lines in one go.
 */
export type BodyText = string | Text;

export type LoadedBody =
  /** `growing`: the text so far of a large body still being decoded; more lines follow at its end. */
  | { kind: 'text'; text: BodyText; truncated: boolean; growing?: boolean }
  | { kind: 'image'; url: string }
  | { kind: 'binary' };

/** The cache key of a body: the execution, and whether it is the pretty form. */
export function bodyKey(execId: string, pretty: boolean): string {
  return `${execId}:${pretty ? 'p' : 'r'}`;
}

/**
 * Decoded bodies in order of first insertion. Dropping an image entry releases its object URL
 * through `release`, so the picture's bytes go with it.
 */
export class BodyCache {
  private entries = new Map<string, LoadedBody>();
  private textChars = 0;

  constructor(
    private readonly release: (url: string) => void,
    private readonly maxEntries = BODY_CACHE_ENTRIES,
    private readonly textBudget = BODY_CACHE_TEXT_BUDGET,
  ) {}

  get(key: string): LoadedBody | undefined {
    return this.entries.get(key);
  }

  get size(): number {
    return this.entries.size;
  }

  keys(): string[] {
    return [...this.entries.keys()];
  }

  set(key: string, body: LoadedBody): void {
    if (this.entries.has(key)) this.drop(key);
    this.entries.set(key, body);
    if (body.kind === 'text') this.textChars += body.text.length;
    // The newest entry stays even when it alone passes the budget: it is the one on screen.
    while (
      this.entries.size > 1 &&
      (this.entries.size > this.maxEntries || this.textChars > this.textBudget)
    ) {
      const oldest = this.entries.keys().next().value as string;
      this.drop(oldest);
    }
  }

  clear(): void {
    for (const key of [...this.entries.keys()]) this.drop(key);
  }

  private drop(key: string): void {
    const body = this.entries.get(key);
    if (!body) return;
    this.entries.delete(key);
    if (body.kind === 'text') this.textChars -= body.text.length;
    if (body.kind === 'image') this.release(body.url);
  }
}

/** A TextDecoder for the response's charset; UTF-8 when it is missing or not a known label. */
export function decoderFor(charset: string | null | undefined): TextDecoder {
  if (charset) {
    try {
      return new TextDecoder(charset.trim());
    } catch {
      // An unknown label falls through to UTF-8.
    }
  }
  return new TextDecoder('utf-8');
}

/** Decodes at most the text limit of the bytes; a longer body is marked truncated. */
export function decodeBody(
  bytes: Uint8Array,
  charset: string | null | undefined,
  bodySize: number,
  limit = TEXT_LIMIT,
): { text: string; truncated: boolean } {
  const shown = bytes.length > limit ? bytes.subarray(0, limit) : bytes;
  // A body cut by the back end arrives with fewer bytes than its size.
  const truncated = bytes.length > limit || bodySize > shown.length;
  // `stream: true` keeps a multi-byte character cut at the limit out of the text instead of
  // showing a replacement mark for it.
  const decoder = decoderFor(charset);
  const text = truncated ? decoder.decode(shown, { stream: true }) : decoder.decode(shown);
  return { text, truncated };
}

const LINE_BREAK = /\r\n?|\n/;

/** The lines of a text; the plain split is much quicker where there is no carriage return. */
function splitLines(text: string): string[] {
  return text.includes('\r') ? text.split(LINE_BREAK) : text.split('\n');
}

/**
 * Whether a body of this many bytes is shown plain whatever its characters: no charset makes
 * more than four bytes into one UTF-16 unit, so its text surely passes the highlighting limit.
 * Such a body may be shown while it is still being decoded, as nothing about its display waits
 * for its length.
 */
export function surelyPlain(byteLength: number): boolean {
  return Math.min(byteLength, TEXT_LIMIT) > 4 * HIGHLIGHT_LIMIT;
}

/** Lines up to this long are looked for among the lines seen before; longer ones rarely repeat. */
const SHARED_LINE_CHARS = 256;
/**
 * Slots of the table of lines seen before: few enough for the table to stay in the processor's
 * cache, many more than the lines that keep coming back in a body.
 */
const SHARED_SLOTS = 4096;
/** A slot's line stays through this many misses for every time it was found. */
const SHARED_USES_CAP = 64;

/**
 * Makes each repeated line one string. Every line of the editor's text is a string of its own,
 * which for short lines costs more than its characters, and most lines of a pretty-printed or
 * logged body repeat ("  },", "    ]", a record's fixed fields): sharing them keeps the page's
 * memory close to the body's size and leaves the garbage collector far fewer strings to copy.
 *
 * The lines seen are kept in a small table by a hash of a few of their characters, not in a map:
 * a map's lookup hashes the whole line and chases its entries across memory, which for a body of
 * millions of lines costs more than the decoding. A line found often holds its slot against lines
 * that pass once (an id, a time stamp), so a slot they share keeps the line that repeats.
 */
export class LineSharer {
  private readonly table: string[] = new Array<string>(SHARED_SLOTS).fill('');
  private readonly uses = new Int32Array(SHARED_SLOTS);

  /** Replaces, in place, each line seen before by the string first seen for it. */
  share(lines: string[]): string[] {
    const table = this.table;
    const uses = this.uses;
    const mask = SHARED_SLOTS - 1;
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      const n = line.length;
      // A line of one character is one string already.
      if (n < 2 || n > SHARED_LINE_CHARS) continue;
      let h = Math.imul(n, 0x9e3779b1) ^ line.charCodeAt(n - 1);
      h = Math.imul(h ^ line.charCodeAt(n >> 1), 0x01000193);
      h = Math.imul(h ^ line.charCodeAt(n >> 2), 0x01000193);
      h = Math.imul(h ^ line.charCodeAt(n - 1 - (n >> 2)), 0x01000193);
      const slot = (h ^ (h >>> 15)) & mask;
      const known = table[slot];
      if (known === line) {
        lines[i] = known;
        if (uses[slot] < SHARED_USES_CAP) uses[slot]++;
      } else if (uses[slot] > 0) {
        uses[slot]--;
      } else {
        table[slot] = line;
        uses[slot] = 1;
      }
    }
    return lines;
  }
}

export interface SliceOptions {
  /** Only this many bytes are decoded. */
  limit?: number;
  /** Bytes of the first slice. */
  sliceBytes?: number;
  /** Milliseconds of work each slice aims at; null keeps every slice at `sliceBytes`. */
  sliceMs?: number | null;
  /** The clock slices are timed by. */
  now?: () => number;
}

/** The size of the next slice, from how long the last one of `bytes` took. */
function nextSliceBytes(bytes: number, tookMs: number, aimMs: number): number {
  // Grows at most twofold a step, so one quick slice does not lead to a very slow one.
  const scaled = tookMs > 0 ? Math.floor((bytes * aimMs) / tookMs) : bytes * 2;
  return Math.max(MIN_SLICE_BYTES, Math.min(MAX_SLICE_BYTES, bytes * 2, scaled));
}

/**
 * `decodeBody` for large bodies: a slice at a time, each cut after its last line break and
 * turned into lines at once, with `pause` awaited between slices so that no single task of the
 * page's runs long. Slices are sized by the time they take, not by bytes, as a megabyte of short
 * lines costs many times a megabyte of long ones. The lines end up in the editor's line tree;
 * `pause` is given the lines decoded so far, which grow only at their end, so the caller may show
 * them early.
 */
export function decodeBodyInSlices(
  bytes: Uint8Array,
  charset: string | null | undefined,
  bodySize: number,
  pause: (soFar: { text: Text; truncated: boolean }) => Promise<void>,
  options: SliceOptions = {},
): Promise<{ text: Text; truncated: boolean }> {
  return decodeChunksInSlices(
    (async function* () {
      yield bytes;
    })(),
    charset,
    bodySize,
    pause,
    options,
  );
}

/**
 * `decodeBodyInSlices` of a body read while it arrives, in the chunks it arrives in: the
 * page never holds the whole of its bytes, and no task copies them all. Chunks past the limit
 * are not read (the loop is left, which stops the transfer).
 */
export async function decodeChunksInSlices(
  chunks: AsyncIterable<Uint8Array>,
  charset: string | null | undefined,
  bodySize: number,
  pause: (soFar: { text: Text; truncated: boolean }) => Promise<void>,
  {
    limit = TEXT_LIMIT,
    sliceBytes = FIRST_SLICE_BYTES,
    sliceMs = SLICE_MS,
    now,
  }: SliceOptions = {},
): Promise<{ text: Text; truncated: boolean }> {
  const clock = now ?? (() => performance.now());
  const decoder = decoderFor(charset);
  const sharer = new LineSharer();
  // Each slice's lines are one part: a view showing the text so far takes the parts since.
  const built = new TextBuilder();
  let received = 0;
  const cutSoFar = () => received > limit || bodySize > limit;
  // The bytes of the slice being gathered, in one buffer used again for every slice: they wait
  // outside the script's heap and become one string when the slice is due, where text decoded
  // chunk by chunk would be copied by each garbage collection it lived through, then joined.
  const gathered = new Uint8Array(Math.max(sliceBytes, MAX_SLICE_BYTES));
  let filled = 0;
  // The text after the last line break, in the pieces it was decoded in: a line longer than a
  // slice is joined once, when it ends, not again with every slice.
  let carry: string[] = [];
  let size = sliceBytes;

  /** Turns the complete lines of `text` (newly decoded) into lines of the tree; at the end, all. */
  const slice = (text: string, bytes: number, last: boolean) => {
    const started = clock();
    // A "\r" at the cut may be the first half of "\r\n": it waits for the next slice.
    const cut = last ? text.length : text.lastIndexOf('\n') + 1;
    if (cut > 0 || last) {
      const complete = cut === text.length ? text : text.slice(0, cut);
      let lines: string[];
      if (carry.length === 0) lines = splitLines(complete);
      else if (carry.some((piece) => piece.includes('\r'))) {
        // A carried "\r" may end its line or pair with a "\n" here: the text decides as a whole.
        lines = splitLines(carry.join('') + complete);
      } else {
        lines = splitLines(complete);
        carry.push(lines[0]);
        lines[0] = carry.join('');
      }
      built.append(Text.of(sharer.share(lines)));
      carry = cut < text.length ? [text.slice(cut)] : [];
    } else {
      carry.push(text);
    }
    if (sliceMs !== null) size = nextSliceBytes(Math.max(bytes, 1), clock() - started, sliceMs);
  };

  for await (const chunk of chunks) {
    const room = limit - received;
    received += chunk.length;
    const shown = chunk.length > room ? chunk.subarray(0, Math.max(room, 0)) : chunk;
    for (let at = 0; at < shown.length;) {
      const end = Math.min(at + size - filled, shown.length);
      let text: string | null = null;
      let bytes = 0;
      // The decoder keeps a character cut at a slice's end for the next one.
      if (filled === 0 && end - at >= size) {
        bytes = end - at;
        text = decoder.decode(shown.subarray(at, end), { stream: true });
      } else {
        gathered.set(shown.subarray(at, end), filled);
        filled += end - at;
        if (filled >= size) {
          bytes = filled;
          text = decoder.decode(gathered.subarray(0, filled), { stream: true });
          filled = 0;
        }
      }
      at = end;
      if (text !== null) {
        slice(text, bytes, false);
        await pause({ text: built.text ?? Text.empty, truncated: cutSoFar() });
      }
    }
    if (received > limit) break;
  }
  const truncated = received > limit || bodySize > Math.min(received, limit);
  // Only the very end of an uncut body flushes a character left incomplete.
  const rest = gathered.subarray(0, filled);
  slice(truncated ? decoder.decode(rest, { stream: true }) : decoder.decode(rest), filled, true);
  return { text: built.text ?? Text.empty, truncated };
}

/** The lines of a decoded body: a string's are counted, a line tree knows its own. */
export function lineCount(text: BodyText): number {
  if (typeof text !== 'string') return text.lines;
  let lines = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines++;
  // A lone "\r" breaks a line too; "\r\n" was counted by its "\n".
  for (let at = text.indexOf('\r'); at >= 0; at = text.indexOf('\r', at + 1))
    if (text.charCodeAt(at + 1) !== 10) lines++;
  return lines;
}

/**
 * How many digits the line numbers of a body still arriving will reach: its lines so far, at
 * their lines per character, over the characters it will show (its size up to the text limit).
 * The line-number gutter is as wide as that from the start, instead of widening as lines come.
 */
export function expectedLineDigits(soFar: BodyText, bodySize: number, limit = TEXT_LIMIT): number {
  const lines = lineCount(soFar);
  const chars = Math.max(soFar.length, Math.min(bodySize, limit));
  const expected = soFar.length > 0 ? Math.ceil((lines / soFar.length) * chars) : lines;
  return String(Math.max(expected, lines)).length;
}

/** The whole text of a decoded body, for copying it. */
export function bodyString(text: BodyText): string {
  return typeof text === 'string' ? text : text.toString();
}

/** The media type of an image body: the content type up to any ";", else PNG. */
export function imageMediaType(contentType: string | null | undefined): string {
  const type = (contentType ?? '').split(';')[0].trim();
  return type || 'image/png';
}

/** The file extension proposed when saving a body of this kind. */
export function extensionFor(
  kind: BodyKind | string,
  contentType: string | null | undefined,
): string {
  switch (kind) {
    case 'json':
      return 'json';
    case 'xml':
      return 'xml';
    case 'html':
      return 'html';
    case 'image': {
      const subtype = imageMediaType(contentType).split('/')[1] ?? '';
      return subtype.split(';')[0].trim() || 'png';
    }
    case 'binary':
      return 'bin';
    default:
      return 'txt';
  }
}

export type Highlighting = 'json' | 'xml' | 'html' | 'javascript' | 'plain';

/** How a decoded text body is highlighted. */
export function highlightingFor(
  text: BodyText,
  kind: BodyKind | string,
  contentType: string | null | undefined,
): Highlighting {
  if (text.length > HIGHLIGHT_LIMIT) return 'plain';
  if (kind === 'json' || kind === 'xml' || kind === 'html') return kind;
  if ((contentType ?? '').toLowerCase().includes('javascript')) return 'javascript';
  return 'plain';
}

/** Whether the body is shown pretty-printed: only JSON, and only when Pretty is chosen. */
export function wantsPretty(meta: Pick<ResponseMeta, 'bodyKind'>, prettyChosen: boolean): boolean {
  return meta.bodyKind === 'json' && prettyChosen;
}
