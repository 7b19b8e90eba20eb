import { t } from '../i18n';
import { shortcutText } from './shortcuts';
import {
  isWordBoundary,
  lowerSameLength,
  matchLowered,
  scoreLowered,
  paletteResults,
  type EntryMatch,
  type PaletteCommand,
  type PaletteRequest,
  type PaletteResult,
  type PaletteResults,
} from './search';
import type { CollectionRecord, EnvironmentRecord, ItemSummary } from './types';

// The palette's entries and a search over them that stays fast at 100,000 requests: every text
// is lower-cased and given a character mask once, entries that cannot match are dropped by cheap
// tests before any scoring, and a query that only narrows the previous one searches the previous
// candidates alone, reusing the scores of the terms it kept. The results are exactly those of
// `paletteResults`.

const PATH_SEPARATOR = ' › ';

/** Every request with its breadcrumb path; folder paths are worked out once per folder. */
export function paletteRequests(
  items: Readonly<Record<string, ItemSummary>>,
  collections: Readonly<Record<string, CollectionRecord>>,
): PaletteRequest[] {
  const paths = new Map<string, string>();
  const pathOf = (collectionId: string, parentId: string | null, depth = 0): string => {
    const key = parentId ?? `c:${collectionId}`;
    const known = paths.get(key);
    if (known !== undefined) return known;
    let path: string;
    const folder = parentId === null ? undefined : items[parentId];
    if (!folder || depth > 64) path = collections[collectionId]?.name ?? '';
    else {
      const above = pathOf(folder.collectionId, folder.parentId, depth + 1);
      path = above ? above + PATH_SEPARATOR + folder.name : folder.name;
    }
    paths.set(key, path);
    return path;
  };
  const out: PaletteRequest[] = [];
  for (const id in items) {
    const item = items[id];
    if (item.kind !== 'request') continue;
    out.push({
      id,
      name: item.name,
      method: item.method || 'GET',
      url: item.url ?? '',
      path: pathOf(item.collectionId, item.parentId),
    });
  }
  return out;
}

export interface CommandContext {
  /** Whether the page shows the dark theme now. */
  dark: boolean;
  environments: readonly Pick<EnvironmentRecord, 'id' | 'name'>[];
}

/** The palette's commands, translated, with their shortcut hints. */
export function paletteCommands({ dark, environments }: CommandContext): PaletteCommand[] {
  return [
    { id: 'new_request', title: t('New request'), hint: shortcutText('new_request') },
    { id: 'new_collection', title: t('New collection') },
    { id: 'import', title: t('Import from Postman'), hint: shortcutText('import') },
    { id: 'settings', title: t('Open settings'), hint: shortcutText('settings') },
    { id: 'cookies', title: t('Manage cookies…') },
    { id: 'theme', title: dark ? t('Switch to light theme') : t('Switch to dark theme') },
    { id: 'sample', title: t('Create the sample collection') },
    { id: 'updates', title: t('Check for updates') },
    { id: 'env:none', title: t('Use no environment') },
    ...environments.map((e) => ({
      id: `env:${e.id}`,
      title: t('Use environment: {name}', { name: e.name }),
    })),
  ];
}

/**
 * One bit per character class: a text holds a term only if the text's mask covers the term's. Letters
 * have a bit each, digits share six, anything else shares by its low bits: a shared bit can only
 * let through an entry the scoring then rejects, never drop one that matches.
 */
function maskOf(text: string): number {
  let mask = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 97 && code <= 122) mask |= 1 << (code - 97);
    else if (code >= 48 && code <= 57) mask |= 1 << (26 + ((code - 48) % 6));
    else mask |= 1 << (code & 31);
  }
  return mask;
}

/** Texts that many requests share (folder paths, methods), each lowered and masked once. */
interface SharedTexts {
  texts: string[];
  lowered: string[];
  masks: number[];
}

function sharedTexts(): { shared: SharedTexts; indexOf: (text: string) => number } {
  const shared: SharedTexts = { texts: [], lowered: [], masks: [] };
  const index = new Map<string, number>();
  const indexOf = (text: string) => {
    let at = index.get(text);
    if (at === undefined) {
      at = shared.texts.length;
      index.set(text, at);
      const low = lowerSameLength(text);
      shared.texts.push(text);
      shared.lowered.push(low);
      shared.masks.push(maskOf(low));
    }
    return at;
  };
  return { shared, indexOf };
}

/** The requests' texts lowered once, with their character masks, one slot per request. */
export interface PreparedRequests {
  names: string[];
  urls: string[];
  nameMasks: Int32Array;
  urlMasks: Int32Array;
  paths: SharedTexts;
  pathOf: Int32Array;
  methods: SharedTexts;
  methodOf: Int32Array;
}

export function prepareRequests(requests: readonly PaletteRequest[]): PreparedRequests {
  const n = requests.length;
  const paths = sharedTexts();
  const methods = sharedTexts();
  const prepared: PreparedRequests = {
    names: new Array<string>(n),
    urls: new Array<string>(n),
    nameMasks: new Int32Array(n),
    urlMasks: new Int32Array(n),
    paths: paths.shared,
    pathOf: new Int32Array(n),
    methods: methods.shared,
    methodOf: new Int32Array(n),
  };
  for (let i = 0; i < n; i++) {
    const request = requests[i];
    const name = lowerSameLength(request.name);
    const url = lowerSameLength(request.url);
    prepared.names[i] = name;
    prepared.urls[i] = url;
    prepared.nameMasks[i] = maskOf(name);
    prepared.urlMasks[i] = maskOf(url);
    prepared.pathOf[i] = paths.indexOf(request.path);
    prepared.methodOf[i] = methods.indexOf(request.method);
  }
  return prepared;
}

function isSubsequence(term: string, text: string): boolean {
  let at = 0;
  for (let i = 0; i < term.length; i++) {
    at = text.indexOf(term[i], at);
    if (at < 0) return false;
    at++;
  }
  return true;
}

const WEIGHTS = [1.6, 1, 0.7, 0.5] as const;

/** `matchEntry` over the four request fields, on prepared texts. */
function matchPrepared(
  terms: readonly string[],
  request: PaletteRequest,
  prepared: PreparedRequests,
  i: number,
): EntryMatch | null {
  const texts = [request.name, request.url, request.path, request.method];
  const lowered = [
    prepared.names[i],
    prepared.urls[i],
    prepared.paths.lowered[prepared.pathOf[i]],
    prepared.methods.lowered[prepared.methodOf[i]],
  ];
  let total = 0;
  let highlights: number[] | null = null;
  for (const term of terms) {
    let bestScore = 0;
    let bestField = -1;
    let bestPositions: number[] = [];
    for (let f = 0; f < 4; f++) {
      const m = matchLowered(term, texts[f], lowered[f]);
      if (!m) continue;
      const score = m.score * WEIGHTS[f];
      if (bestField < 0 || score > bestScore) {
        bestScore = score;
        bestField = f;
        bestPositions = m.positions;
      }
    }
    if (bestField < 0) return null;
    total += bestScore;
    if (bestField === 0) (highlights ??= []).push(...bestPositions);
  }
  const unique = highlights ? [...new Set(highlights)].sort((a, b) => a - b) : [];
  return { score: total, highlights: unique };
}

/**
 * A term's weighted score against each shared text: a folder's path is scored once per key
 * press, not once per request in the folder. NaN where the term is not even a subsequence of
 * the text, -Infinity where it is one but scores nothing (see `scan`).
 */
function sharedScores(term: string, shared: SharedTexts, weight: number): Float64Array {
  const termMask = maskOf(term);
  const scores = new Float64Array(shared.texts.length).fill(NaN);
  for (let s = 0; s < scores.length; s++) {
    if ((termMask & ~shared.masks[s]) !== 0 || !isSubsequence(term, shared.lowered[s])) continue;
    const score = scoreLowered(term, shared.texts[s], shared.lowered[s]);
    scores[s] = score === null ? -Infinity : score * weight;
  }
  return scores;
}

interface Ranked {
  index: number;
  score: number;
}

/** Keeps the best `limit` of a stream in the order a stable sort by descending score gives. */
function pushTop(top: Ranked[], index: number, score: number, limit: number) {
  if (top.length >= limit && score <= top[top.length - 1].score) return;
  // After every entry scoring at least as much: equal scores keep their arrival order.
  let lo = 0;
  let hi = top.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (top[mid].score >= score) lo = mid + 1;
    else hi = mid;
  }
  top.splice(lo, 0, { index, score });
  if (top.length > limit) top.pop();
}

const REQUEST_LIMIT = 60;

/**
 * What one scan found: the candidates (requests where every term is a subsequence of some
 * field) in request order, and each term's score for each of them.
 */
interface Scan {
  terms: readonly string[];
  indices: Int32Array;
  /**
   * Per term, its weighted best-field score for each candidate, aligned with `indices`;
   * -Infinity where no field scores it, UNSCORED where the scan could tell without scoring
   * that the entry stays out of the results.
   */
  scores: Float64Array[];
  top: Ranked[];
  /** False when the scan stopped early: its candidates are then not all there are. */
  complete: boolean;
}

// No score comes near it: a subsequence scores at most 15 a character, a substring at most
// 150 + 4 a character, and the weights are below 2.
const UNSCORED = Number.MAX_VALUE;

/** The most a term of `length` units can score in a text where it is not a substring. */
const subsequenceBound = (length: number) => 15 * length - 6;

/** The most a term of `length` units can score in any field. */
const termBound = (length: number) => WEIGHTS[0] * Math.max(150 + 4 * length, 15 * length - 6);

/** The most a term of `length` units can score in a URL. */
const urlMost = (length: number) =>
  WEIGHTS[1] * Math.max(150 + 4 * length, subsequenceBound(length));

/**
 * `scoreLowered` for a term found as a substring at `at`: the same sum, without searching the
 * text again.
 */
function substringScore(length: number, at: number, text: string): number {
  let score = 100 + 4 * length - 0.2 * at;
  if (isWordBoundary(text, at)) score += 30;
  if (at === 0) score += 20;
  return score;
}

// What `termFields` found for one term and one request, kept here instead of in an object per
// call: the best weighted score of the fields scored (NaN: none), the most the fields left
// unscored could add (-Infinity: none), and which of the name (1) and URL (2) those are.
let fieldBest = NaN;
let fieldBound = -Infinity;
let fieldDeferred = 0;

/** A search over prepared requests that remembers its last matches for the next keystroke. */
export class PaletteSearch {
  private last: Scan | null = null;

  constructor(
    private readonly prepared: PreparedRequests,
    private readonly requests: readonly PaletteRequest[],
  ) {}

  results(
    query: string,
    commands: readonly PaletteCommand[],
    openRequestIds: readonly string[] = [],
  ): PaletteResults {
    let q = query.trim();
    const commandMode = q.startsWith('>');
    if (commandMode) q = q.slice(1).trim();
    const terms = q
      .split(/\s+/)
      .filter(Boolean)
      .map((term) => lowerSameLength(term));
    // Commands, the empty query and command mode are small: the plain rules answer them.
    const plain = paletteResults(
      query,
      commandMode || !terms.length ? this.requests : [],
      commands,
      openRequestIds,
    );
    if (commandMode || terms.length === 0) return plain;

    // A query whose every earlier term lives on inside one of its terms has a subset of the
    // earlier query's candidates: only those are searched, and a term typed before keeps its
    // scores (typing usually changes the last term alone). Candidates, not matches: a term can
    // miss a text a longer term finds ("ac" misses "xabc ax", taking the "a" at the word start,
    // where "abc" finds it), but every subsequence of a subsequence is one.
    const last = this.last;
    const narrows =
      last !== null &&
      last.complete &&
      last.terms.every((old) => terms.some((term) => isSubsequence(old, term)));
    const scan = narrows ? this.scan(terms, last) : this.scan(terms, null);
    this.last = scan;
    // Highlights only for the entries shown.
    const shown: PaletteResult[] = scan.top.map(({ index }) => {
      const request = this.requests[index];
      return { kind: 'request', request, ...matchPrepared(terms, request, this.prepared, index)! };
    });
    return { commandMode, hasQuery: true, results: [...shown, ...plain.results] };
  }

  /**
   * Whether `term` is a subsequence of some field of request `i`, leaving in `fieldBest`,
   * `fieldBound` and `fieldDeferred` what it scores. A field holding the term as a substring is
   * scored at once (cheap: where it was found says it all); one holding it only as a
   * subsequence is scored only when `scoreAll`, else left with its bound for the caller to
   * decide whether the entry could make the results at all.
   */
  private termFields(
    term: string,
    termMask: number,
    k: number,
    i: number,
    pathScores: Float64Array[],
    methodScores: Float64Array[],
    scoreAll: boolean,
  ): boolean {
    const { names, urls, nameMasks, urlMasks, pathOf, methodOf } = this.prepared;
    const length = term.length;
    // NaN stands for "no field scored yet": every comparison with it is false.
    let best = NaN;
    let bound = -Infinity;
    let deferred = 0;
    let candidate = false;
    // The folder's and the method's scores are known already. Taken first, they spare searching
    // the name and the URL for a subsequence that could not beat them anyway.
    const path = pathScores[k][pathOf[i]];
    if (path === path) {
      candidate = true;
      if (path !== -Infinity) best = path;
    }
    const method = methodScores[k][methodOf[i]];
    if (method === method) {
      candidate = true;
      if (method !== -Infinity && !(method <= best)) best = method;
    }
    const subsequenceMost = length > 1 ? subsequenceBound(length) : -Infinity;
    if ((termMask & ~nameMasks[i]) === 0) {
      const at = names[i].indexOf(term);
      if (at >= 0) {
        candidate = true;
        const score = substringScore(length, at, this.requests[i].name) * WEIGHTS[0];
        if (!(score <= best)) best = score;
      } else if (
        length > 1 &&
        !(candidate && subsequenceMost * WEIGHTS[0] <= best) &&
        isSubsequence(term, names[i])
      ) {
        candidate = true;
        if (scoreAll) {
          const score = scoreLowered(term, this.requests[i].name, names[i]);
          if (score !== null && !(score * WEIGHTS[0] <= best)) best = score * WEIGHTS[0];
        } else {
          bound = subsequenceMost * WEIGHTS[0];
          deferred = 1;
        }
      }
    }
    // A URL weighs less than a name: once a field scores what no URL can beat, the URL is not
    // searched (on a tie the earlier field counts anyway).
    if (!(best >= urlMost(length)) && (termMask & ~urlMasks[i]) === 0) {
      const at = urls[i].indexOf(term);
      let score: number | null = null;
      if (at >= 0) {
        candidate = true;
        score = substringScore(length, at, this.requests[i].url);
      } else if (
        length > 1 &&
        !(candidate && subsequenceMost * WEIGHTS[1] <= best) &&
        isSubsequence(term, urls[i])
      ) {
        candidate = true;
        if (scoreAll) score = scoreLowered(term, this.requests[i].url, urls[i]);
        else {
          bound = Math.max(bound, subsequenceMost * WEIGHTS[1]);
          deferred |= 2;
        }
      }
      if (score !== null && !(score * WEIGHTS[1] <= best)) best = score * WEIGHTS[1];
    }
    fieldBest = best;
    fieldBound = bound;
    fieldDeferred = deferred;
    return candidate;
  }

  /** The best weighted score of `best` and the fields `termFields` left unscored. */
  private deferredFields(term: string, i: number, best: number, deferred: number): number {
    const { names, urls } = this.prepared;
    if (deferred & 1) {
      const score = scoreLowered(term, this.requests[i].name, names[i]);
      if (score !== null && !(score * WEIGHTS[0] <= best)) best = score * WEIGHTS[0];
    }
    if (deferred & 2) {
      const score = scoreLowered(term, this.requests[i].url, urls[i]);
      if (score !== null && !(score * WEIGHTS[1] <= best)) best = score * WEIGHTS[1];
    }
    return best;
  }

  /**
   * The candidates among the earlier scan's candidates (all requests when null), and the best
   * `REQUEST_LIMIT` of those that match. Scores are those of `matchEntry`: each term's best
   * weighted field, summed in term order. Once the results are full, an entry whose terms
   * could not outscore the last of them even at their fields' best is not scored further, and
   * once the last of them scores what no entry can beat (a one-term query that sixty names
   * start with), the scan stops.
   */
  private scan(terms: readonly string[], earlier: Scan | null): Scan {
    const pool = earlier?.indices ?? null;
    const count = pool ? pool.length : this.requests.length;
    const known = terms.map((term) => {
      const at = earlier ? earlier.terms.indexOf(term) : -1;
      return at >= 0 ? earlier!.scores[at] : null;
    });
    const termMasks = terms.map(maskOf);
    const pathScores = terms.map((term) => sharedScores(term, this.prepared.paths, WEIGHTS[2]));
    const methodScores = terms.map((term) => sharedScores(term, this.prepared.methods, WEIGHTS[3]));
    const unbeatable = terms.reduce((sum, term) => sum + termBound(term.length), 0);
    const indices = new Int32Array(count);
    const scores = terms.map(() => new Float64Array(count));
    // Per term, for the entry at hand: what its unscored fields could add, and which they are.
    const bounds = new Float64Array(terms.length);
    const deferrals = new Int32Array(terms.length);
    let found = 0;
    let complete = true;
    const top: Ranked[] = [];
    scanning: for (let p = 0; p < count; p++) {
      // Ties keep the earlier entry, so once the last of the results scores the most any entry
      // can, nothing after it gets in.
      if (top.length >= REQUEST_LIMIT && top[REQUEST_LIMIT - 1].score >= unbeatable) {
        complete = false;
        break;
      }
      const i = pool ? pool[p] : p;
      const full = top.length >= REQUEST_LIMIT;
      let total = 0;
      let open = 0;
      for (let k = 0; k < terms.length; k++) {
        const before = known[k];
        let best = before ? before[p] : NaN;
        bounds[k] = -Infinity;
        deferrals[k] = 0;
        if (!before || best === UNSCORED) {
          if (!this.termFields(terms[k], termMasks[k], k, i, pathScores, methodScores, !full))
            continue scanning;
          best = fieldBest;
          // Only fields that could beat the best one scored are worth scoring.
          if (fieldDeferred !== 0 && !(fieldBound <= best)) {
            bounds[k] = fieldBound;
            deferrals[k] = fieldDeferred;
            open++;
          } else if (best !== best) best = -Infinity;
        }
        // Kept in place for the next key press; overwritten if the entry is no candidate.
        scores[k][found] = best;
        total += best;
      }
      indices[found++] = i;
      if (open > 0) {
        // What the entry scores at most: each open term at the better of its scored fields and
        // its unscored ones' bound.
        let most = 0;
        for (let k = 0; k < terms.length; k++) {
          const best = scores[k][found - 1];
          most +=
            deferrals[k] !== 0 ? (best === best ? Math.max(best, bounds[k]) : bounds[k]) : best;
        }
        if (!(most > top[REQUEST_LIMIT - 1].score)) {
          for (let k = 0; k < terms.length; k++) if (deferrals[k]) scores[k][found - 1] = UNSCORED;
          continue;
        }
        total = 0;
        for (let k = 0; k < terms.length; k++) {
          let best = scores[k][found - 1];
          if (deferrals[k]) {
            best = this.deferredFields(terms[k], i, best, deferrals[k]);
            if (best !== best) best = -Infinity;
            scores[k][found - 1] = best;
          }
          total += best;
        }
      }
      if (total !== -Infinity) pushTop(top, i, total, REQUEST_LIMIT);
    }
    return {
      terms,
      indices: indices.subarray(0, found),
      scores: scores.map((list) => list.subarray(0, found)),
      top,
      complete,
    };
  }
}

// The palette's list draws only the entries in view, placed from these heights instead of
// measured: a key press then costs the same whether sixty entries or six are found.
export const PALETTE_PADDING = 6;
export const PALETTE_HEADING_HEIGHT = 28;
export const PALETTE_REQUEST_HEIGHT = 44;
export const PALETTE_COMMAND_HEIGHT = 36;

export interface PaletteLayout {
  /** Top of each entry's row. */
  tops: number[];
  heights: number[];
  /** Top of the heading drawn above an entry, by the entry's index. */
  headings: Map<number, number>;
  total: number;
}

/**
 * Where each entry of a result list goes: a heading above the first request and the first
 * command, padding at both ends.
 */
export function paletteLayout(results: readonly Pick<PaletteResult, 'kind'>[]): PaletteLayout {
  const tops: number[] = [];
  const heights: number[] = [];
  const headings = new Map<number, number>();
  let y = PALETTE_PADDING;
  let request = false;
  let command = false;
  results.forEach(({ kind }, i) => {
    if (kind === 'request' ? !request : !command) {
      if (kind === 'request') request = true;
      else command = true;
      headings.set(i, y);
      y += PALETTE_HEADING_HEIGHT;
    }
    const height = kind === 'request' ? PALETTE_REQUEST_HEIGHT : PALETTE_COMMAND_HEIGHT;
    tops.push(y);
    heights.push(height);
    y += height;
  });
  return { tops, heights, headings, total: y + PALETTE_PADDING };
}

/** The first and the last index (inclusive) of the entries reaching into `from`..`to`; last < first when none. */
export function entriesBetween(
  layout: PaletteLayout,
  from: number,
  to: number,
): [first: number, last: number] {
  const { tops, heights } = layout;
  let first = 0;
  while (first < tops.length && tops[first] + heights[first] <= from) first++;
  let last = first - 1;
  while (last + 1 < tops.length && tops[last + 1] < to) last++;
  return [first, last];
}

/**
 * The scroll position that shows entry `index` whole within a box of `height` scrolled to
 * `scrollTop`, moving as little as possible; the first entry brings its heading along.
 */
export function scrollToShow(
  layout: PaletteLayout,
  index: number,
  scrollTop: number,
  height: number,
): number {
  if (index <= 0) return 0;
  const top = layout.headings.get(index) ?? layout.tops[index];
  const bottom = layout.tops[index] + layout.heights[index];
  if (top < scrollTop) return top;
  if (bottom > scrollTop + height) return bottom - height;
  return scrollTop;
}
