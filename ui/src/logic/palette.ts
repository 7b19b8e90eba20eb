import { t } from '../i18n';
import { shortcutText } from './shortcuts';
import {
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
   * -Infinity where no field scores it.
   */
  scores: Float64Array[];
  top: Ranked[];
}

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
      last !== null && last.terms.every((old) => terms.some((term) => isSubsequence(old, term)));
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
   * The candidates among the earlier scan's candidates (all requests when null), and the best
   * `REQUEST_LIMIT` of those that match. Scores are those of `matchEntry`: each term's best
   * weighted field, summed in term order.
   */
  private scan(terms: readonly string[], earlier: Scan | null): Scan {
    const { names, urls, nameMasks, urlMasks, pathOf, methodOf } = this.prepared;
    const requests = this.requests;
    const pool = earlier?.indices ?? null;
    const count = pool ? pool.length : requests.length;
    const known = terms.map((term) => {
      const at = earlier ? earlier.terms.indexOf(term) : -1;
      return at >= 0 ? earlier!.scores[at] : null;
    });
    const termMasks = terms.map(maskOf);
    const pathScores = terms.map((term) => sharedScores(term, this.prepared.paths, WEIGHTS[2]));
    const methodScores = terms.map((term) => sharedScores(term, this.prepared.methods, WEIGHTS[3]));
    const indices = new Int32Array(count);
    const scores = terms.map(() => new Float64Array(count));
    let found = 0;
    const top: Ranked[] = [];
    scanning: for (let p = 0; p < count; p++) {
      const i = pool ? pool[p] : p;
      let total = 0;
      for (let k = 0; k < terms.length; k++) {
        const before = known[k];
        // NaN stands for "no field scored yet": every comparison with it is false.
        let best = NaN;
        if (before) best = before[p];
        else {
          const term = terms[k];
          const termMask = termMasks[k];
          let candidate = false;
          // The subsequence test is cheap and spares the scoring most texts.
          if ((termMask & ~nameMasks[i]) === 0 && isSubsequence(term, names[i])) {
            candidate = true;
            const score = scoreLowered(term, requests[i].name, names[i]);
            if (score !== null) best = score * WEIGHTS[0];
          }
          if ((termMask & ~urlMasks[i]) === 0 && isSubsequence(term, urls[i])) {
            candidate = true;
            const score = scoreLowered(term, requests[i].url, urls[i]);
            if (score !== null && !(score * WEIGHTS[1] <= best)) best = score * WEIGHTS[1];
          }
          const path = pathScores[k][pathOf[i]];
          if (path === path) {
            candidate = true;
            if (path !== -Infinity && !(path <= best)) best = path;
          }
          const method = methodScores[k][methodOf[i]];
          if (method === method) {
            candidate = true;
            if (method !== -Infinity && !(method <= best)) best = method;
          }
          if (!candidate) continue scanning;
          if (best !== best) best = -Infinity;
        }
        // Kept in place for the next key press; overwritten if the entry is no candidate.
        scores[k][found] = best;
        total += best;
      }
      indices[found++] = i;
      if (total !== -Infinity) pushTop(top, i, total, REQUEST_LIMIT);
    }
    return {
      terms,
      indices: indices.subarray(0, found),
      scores: scores.map((list) => list.subarray(0, found)),
      top,
    };
  }
}
