export interface TermMatch {
  score: number;
  /** Positions of the matched characters in the text. */
  positions: number[];
}

function isUpper(ch: string): boolean {
  return ch !== ch.toLowerCase() && ch === ch.toUpperCase();
}

// ASCII characters after which a word starts: whitespace and the separators.
const BREAKS_AFTER = new Uint8Array(128);
for (const ch of '\t\n\v\f\r /-_.:?=&{}()[]') BREAKS_AFTER[ch.charCodeAt(0)] = 1;

const isAsciiUpper = (code: number) => code >= 65 && code <= 90;

/** Whether a word starts at position `i` of `text`. */
export function isWordBoundary(text: string, i: number): boolean {
  if (i === 0) return true;
  // Searches call this for every candidate character: ASCII is answered without a regex.
  const before = text.charCodeAt(i - 1);
  const at = text.charCodeAt(i);
  if (before < 128) {
    if (BREAKS_AFTER[before]) return true;
    if (at < 128) return isAsciiUpper(at) && !isAsciiUpper(before);
  } else if (/\s/.test(text[i - 1])) {
    return true;
  }
  return isUpper(text[i]) && !isUpper(text[i - 1]);
}

const ASCII = /^[\x00-\x7f]*$/;

// Lower-cases unit by unit so positions in the lower-cased text are positions in the original.
export function lowerSameLength(text: string): string {
  // Plain ASCII lower-cases one unit for one unit: the common case, done natively.
  if (ASCII.test(text)) return text.toLowerCase();
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const l = text[i].toLowerCase();
    out += l.length === 1 ? l : text[i];
  }
  return out;
}

/**
 * Scores one search term against one text: a substring scores high (more at a word start and at
 * the very start); otherwise the term must appear as a subsequence, rewarded for consecutive
 * characters and word starts.
 */
export function matchTerm(term: string, text: string): TermMatch | null {
  return matchLowered(lowerSameLength(term), text, lowerSameLength(text));
}

/**
 * `matchTerm` with the term and the text already lower-cased (`lowerText` the text's own
 * lower-cased form): what a search over many entries calls, having lowered each text once.
 */
export function matchLowered(t: string, text: string, s: string): TermMatch | null {
  const positions: number[] = [];
  const score = scoreTerm(t, text, s, positions);
  return score === null ? null : { score, positions };
}

/** The score alone of `matchLowered`, without collecting positions: for ranking many entries. */
export function scoreLowered(t: string, text: string, s: string): number | null {
  return scoreTerm(t, text, s, null);
}

function scoreTerm(t: string, text: string, s: string, positions: number[] | null): number | null {
  const at = s.indexOf(t);
  if (at >= 0) {
    let score = 100 + 4 * t.length - 0.2 * at;
    if (isWordBoundary(text, at)) score += 30;
    if (at === 0) score += 20;
    if (positions) for (let k = 0; k < t.length; k++) positions.push(at + k);
    return score;
  }
  let cursor = 0;
  let prev = -1;
  let score = 0;
  for (let k = 0; k < t.length;) {
    // One code point at a time, as a for-of loop would, without its iterator.
    const wide = (t.codePointAt(k) ?? 0) > 0xffff;
    const ch = wide ? t.slice(k, k + 2) : t[k];
    k += wide ? 2 : 1;
    let plain = -1;
    let boundary = -1;
    for (let j = s.indexOf(ch, cursor); j >= 0; j = s.indexOf(ch, j + 1)) {
      if (plain < 0) plain = j;
      if (isWordBoundary(text, j)) {
        boundary = j;
        break;
      }
    }
    if (plain < 0) return null;
    const follows = prev >= 0 && plain === prev + 1;
    const take = boundary < 0 || follows ? plain : boundary;
    score += 1;
    if (prev >= 0 && take === prev + 1) score += 6;
    if (isWordBoundary(text, take)) score += 8;
    score -= 0.3 * Math.min(take - cursor, 10);
    positions?.push(take);
    prev = take;
    cursor = take + 1;
  }
  return score;
}

export interface WeightedField {
  text: string;
  weight: number;
}

export interface EntryMatch {
  score: number;
  /** Positions to highlight in the first field (the name or title). */
  highlights: number[];
}

/**
 * Every term must match some field; each term counts with its best weighted field (the earlier
 * on a tie). Only terms matched best in the first field are highlighted.
 */
export function matchEntry(
  terms: readonly string[],
  fields: readonly WeightedField[],
): EntryMatch | null {
  let total = 0;
  const highlights = new Set<number>();
  for (const term of terms) {
    let bestScore = 0;
    let bestField = -1;
    let bestPositions: number[] = [];
    for (let index = 0; index < fields.length; index++) {
      const m = matchTerm(term, fields[index].text ?? '');
      if (!m) continue;
      const score = m.score * fields[index].weight;
      if (bestField < 0 || score > bestScore) {
        bestScore = score;
        bestField = index;
        bestPositions = m.positions;
      }
    }
    if (bestField < 0) return null;
    total += bestScore;
    if (bestField === 0) for (const p of bestPositions) highlights.add(p);
  }
  return { score: total, highlights: [...highlights].sort((a, b) => a - b) };
}

export interface PaletteRequest {
  id: string;
  name: string;
  method: string;
  url: string;
  /** Breadcrumb names joined by " › ". */
  path: string;
}

export interface PaletteCommand {
  id: string;
  title: string;
  hint?: string;
}

export type PaletteResult =
  | { kind: 'request'; request: PaletteRequest; score: number; highlights: number[] }
  | { kind: 'command'; command: PaletteCommand; score: number; highlights: number[] };

export interface PaletteResults {
  /** Command mode: the query started with ">". */
  commandMode: boolean;
  /** False when the query is empty (the list is "Recent and open" or all commands). */
  hasQuery: boolean;
  results: PaletteResult[];
}

const RECENT_LIMIT = 30;
const REQUEST_LIMIT = 60;
const COMMAND_LIMIT = 4;
const COMMAND_MODE_LIMIT = 50;

function byScore<T extends { score: number }>(list: T[]): T[] {
  // Stable, so equal scores keep their order.
  return list.sort((a, b) => b.score - a.score);
}

/**
 * Results of the search palette. `openRequestIds` are the saved requests open in tabs, in tab
 * order; they lead the list while the query is empty.
 */
export function paletteResults(
  query: string,
  requests: readonly PaletteRequest[],
  commands: readonly PaletteCommand[],
  openRequestIds: readonly string[] = [],
): PaletteResults {
  let q = query.trim();
  const commandMode = q.startsWith('>');
  if (commandMode) q = q.slice(1).trim();
  const terms = q.split(/\s+/).filter(Boolean);

  if (terms.length === 0) {
    if (commandMode) {
      const all = commands.map((command) => ({
        kind: 'command' as const,
        command,
        score: 0,
        highlights: [],
      }));
      return { commandMode, hasQuery: false, results: all };
    }
    // Only the open requests are looked up, and the scan stops once they are found: clearing
    // the field must not walk 100,000 requests.
    const open = new Map<string, PaletteRequest | null>(openRequestIds.map((id) => [id, null]));
    let missing = open.size;
    for (let i = 0; missing > 0 && i < requests.length; i++) {
      if (open.get(requests[i].id) === null) {
        open.set(requests[i].id, requests[i]);
        missing--;
      }
    }
    const seen = new Set<string>();
    const recent: PaletteResult[] = [];
    const add = (r: PaletteRequest | null | undefined) => {
      if (!r || seen.has(r.id) || recent.length >= RECENT_LIMIT) return;
      seen.add(r.id);
      recent.push({ kind: 'request', request: r, score: 0, highlights: [] });
    };
    for (const id of openRequestIds) add(open.get(id));
    for (let i = 0; recent.length < RECENT_LIMIT && i < requests.length; i++) add(requests[i]);
    return { commandMode, hasQuery: false, results: recent };
  }

  const scoredCommands: PaletteResult[] = [];
  for (const command of commands) {
    const m = matchEntry(terms, [{ text: command.title, weight: 1 }]);
    if (m) scoredCommands.push({ kind: 'command', command, ...m });
  }
  const topCommands = byScore(scoredCommands).slice(
    0,
    commandMode ? COMMAND_MODE_LIMIT : COMMAND_LIMIT,
  );
  if (commandMode) return { commandMode, hasQuery: true, results: topCommands };

  const scoredRequests: PaletteResult[] = [];
  for (const request of requests) {
    const m = matchEntry(terms, [
      { text: request.name, weight: 1.6 },
      { text: request.url, weight: 1 },
      { text: request.path, weight: 0.7 },
      { text: request.method, weight: 0.5 },
    ]);
    if (m) scoredRequests.push({ kind: 'request', request, ...m });
  }
  return {
    commandMode,
    hasQuery: true,
    results: [...byScore(scoredRequests).slice(0, REQUEST_LIMIT), ...topCommands],
  };
}

/** A name made safe to propose as a file name. */
export function safeFileName(name: string): string {
  const cleaned = name
    .replace(/[\\/:*?"<>|]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return cleaned || 'collection';
}
