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
function maskBit(code: number): number {
  if (code >= 97 && code <= 122) return 1 << (code - 97);
  if (code >= 48 && code <= 57) return 1 << (26 + ((code - 48) % 6));
  return 1 << (code & 31);
}

function maskOf(text: string): number {
  let mask = 0;
  for (let i = 0; i < text.length; i++) mask |= maskBit(text.charCodeAt(i));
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

/**
 * One field of every request, lowered once into a single text: each request's text followed by
 * "\n". A term holds no whitespace, so a place where it occurs lies within one request's text,
 * and one native `indexOf` from a request's start finds the next request holding it, however
 * many requests between hold nothing. A word starts after the "\n" as it does at a text's
 * start, so `isWordBoundary` on the joined original texts answers for each text alone.
 */
export interface FieldTexts {
  lowered: string;
  /** The texts as they are, for telling where words start. */
  texts: string;
  /** Where each request's text starts, and one past the last text. */
  starts: Int32Array;
  masks: Int32Array;
}

/** The requests' texts lowered once, with their character masks, one slot per request. */
export interface PreparedRequests {
  count: number;
  names: FieldTexts;
  urls: FieldTexts;
  paths: SharedTexts;
  pathOf: Int32Array;
  methods: SharedTexts;
  methodOf: Int32Array;
}

function fieldTexts(texts: string[]): FieldTexts {
  const n = texts.length;
  const starts = new Int32Array(n + 1);
  for (let i = 0, at = 0; i < n; i++) {
    starts[i] = at;
    at += texts[i].length + 1;
    starts[i + 1] = at;
  }
  // Joined with an empty text last, for the "\n" after the last text: adding it to the joined
  // text would make a pair of strings that every read of a unit then goes through.
  const joined = texts.concat(['']).join('\n');
  // Lowering the joined text at once gives each text's own lowering only where every unit
  // lowers to one unit by itself: plain ASCII, the usual case.
  const lowered = ASCII_ONLY.test(joined)
    ? joined.toLowerCase()
    : texts.map(lowerSameLength).concat(['']).join('\n');
  const masks = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    let mask = 0;
    for (let at = starts[i], end = starts[i + 1] - 1; at < end; at++)
      mask |= maskBit(lowered.charCodeAt(at));
    masks[i] = mask;
  }
  return { lowered, texts: joined, starts, masks };
}

const ASCII_ONLY = /^[\x00-\x7f]*$/;

export function prepareRequests(requests: readonly PaletteRequest[]): PreparedRequests {
  const n = requests.length;
  const paths = sharedTexts();
  const methods = sharedTexts();
  const names = new Array<string>(n);
  const urls = new Array<string>(n);
  const pathOf = new Int32Array(n);
  const methodOf = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const request = requests[i];
    names[i] = request.name;
    urls[i] = request.url;
    pathOf[i] = paths.indexOf(request.path);
    methodOf[i] = methods.indexOf(request.method);
  }
  return {
    count: n,
    names: fieldTexts(names),
    urls: fieldTexts(urls),
    paths: paths.shared,
    pathOf,
    methods: methods.shared,
    methodOf,
  };
}

/** Request `i`'s lowered text of `field`. */
function loweredOf(field: FieldTexts, i: number): string {
  return field.lowered.slice(field.starts[i], field.starts[i + 1] - 1);
}

/** Whether `term` is a subsequence of `text` between `from` and `to`, unit by unit. */
function isSubsequenceIn(term: string, text: string, from: number, to: number): boolean {
  let at = from;
  for (let u = 0; u < term.length; u++) {
    const code = term.charCodeAt(u);
    while (at < to && text.charCodeAt(at) !== code) at++;
    if (at >= to) return false;
    at++;
  }
  return true;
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
    loweredOf(prepared.names, i),
    loweredOf(prepared.urls, i),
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
  /** The whole arrays behind `indices` and `scores`, handed on once the scan is done with. */
  own: { indices: Int32Array; scores: Float64Array[] };
}

/** What a scan knows of its terms before looking at any request. */
interface ScanTerms {
  terms: readonly string[];
  masks: number[];
  /** Per term, its scores from the earlier scan, aligned with the earlier candidates. */
  known: (Float64Array | null)[];
  pathScores: Float64Array[];
  methodScores: Float64Array[];
  /** Per term, the next place it occurs in the joined names, then in the joined URLs. */
  hits: Float64Array;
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
 * `scoreLowered` for a term found as a substring at `at` of a text that sits at `place` of the
 * joined `texts`: the same sum, without searching the text again.
 */
function substringScore(length: number, at: number, texts: string, place: number): number {
  let score = 100 + 4 * length - 0.2 * at;
  if (isWordBoundary(texts, place)) score += 30;
  if (at === 0) score += 20;
  return score;
}

const SURROGATE = /[\uD800-\uDFFF]/;

/**
 * `scoreLowered` of request `i`'s text of `field` for a term that is not a substring of it,
 * worked out in place in the joined texts: the score looks only at distances between places
 * and at word starts, which are the same there. Null where the term does not match.
 */
function subsequenceScore(
  term: string,
  field: FieldTexts,
  i: number,
  text: string,
  wide: boolean,
): number | null {
  // A term with characters beyond one unit walks code points: the plain rule takes those.
  if (wide) return scoreLowered(term, text, loweredOf(field, i));
  const { lowered, texts, starts } = field;
  const to = starts[i + 1] - 1;
  let cursor = starts[i];
  let prev = -1;
  let score = 0;
  for (let k = 0; k < term.length; k++) {
    const code = term.charCodeAt(k);
    let plain = -1;
    let boundary = -1;
    for (let j = cursor; j < to; j++) {
      if (lowered.charCodeAt(j) !== code) continue;
      if (plain < 0) plain = j;
      if (isWordBoundary(texts, j)) {
        boundary = j;
        break;
      }
    }
    if (plain < 0) return null;
    const follows = prev >= 0 && plain === prev + 1;
    const take = boundary < 0 || follows ? plain : boundary;
    score += 1;
    if (prev >= 0 && take === prev + 1) score += 6;
    if (isWordBoundary(texts, take)) score += 8;
    score -= 0.3 * Math.min(take - cursor, 10);
    prev = take;
    cursor = take + 1;
  }
  return score;
}

/** The request whose text holds place `at`, knowing it is one from `low` to below `high`. */
function requestAt(starts: Int32Array, at: number, low: number, high: number): number {
  while (high - low > 1) {
    const mid = (low + high) >> 1;
    if (starts[mid] <= at) low = mid;
    else high = mid;
  }
  return low;
}

/** Where `term` next occurs in `text` from `from` on; past every request when nowhere. */
function nextHit(text: string, term: string, from: number): number {
  const at = text.indexOf(term, from);
  return at < 0 ? NO_HIT : at;
}

const NO_HIT = Number.MAX_SAFE_INTEGER;

// What `termFields` found for one term and one request, kept here instead of in an object per
// call: the best weighted score of the fields scored (NaN: none), the most the fields left
// unscored could add (-Infinity: none), and which of the name (1) and URL (2) those are.
let fieldBest = NaN;
let fieldBound = -Infinity;
let fieldDeferred = 0;

/** A search over prepared requests that remembers its last matches for the next keystroke. */
export class PaletteSearch {
  private last: Scan | null = null;
  // Arrays of one slot per request that a finished scan gave back: a scan of 100,000 requests
  // would otherwise ask for megabytes per key press, and collecting them lands in the time of
  // some later key press.
  private spareIndices: Int32Array[] = [];
  private spareScores: Float64Array[] = [];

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
    // A space typed after a term changes nothing to search for.
    const same =
      last !== null &&
      last.terms.length === terms.length &&
      last.terms.every((term, k) => term === terms[k]);
    const narrows =
      last !== null &&
      last.complete &&
      last.terms.every((old) => terms.some((term) => isSubsequence(old, term)));
    const scan = same ? last : narrows ? this.scan(terms, last) : this.scan(terms, null);
    if (last && !same) {
      this.spareIndices.push(last.own.indices);
      this.spareScores.push(...last.own.scores);
    }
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
   * decide whether the entry could make the results at all. `hits` holds, per term and field,
   * the next place the term occurs in the joined texts: requests are asked in order, so each
   * search starts where the last one found nothing more.
   */
  private termFields(
    term: string,
    termMask: number,
    k: number,
    i: number,
    pathScores: Float64Array[],
    methodScores: Float64Array[],
    hits: Float64Array,
    wide: boolean,
    scoreAll: boolean,
  ): boolean {
    const { names, urls, pathOf, methodOf } = this.prepared;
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
    if ((termMask & ~names.masks[i]) === 0) {
      const from = names.starts[i];
      const to = names.starts[i + 1] - 1;
      let hit = hits[2 * k];
      if (hit < from) hits[2 * k] = hit = nextHit(names.lowered, term, from);
      if (hit < to) {
        candidate = true;
        const score = substringScore(length, hit - from, names.texts, hit) * WEIGHTS[0];
        if (!(score <= best)) best = score;
      } else if (
        length > 1 &&
        !(candidate && subsequenceMost * WEIGHTS[0] <= best) &&
        isSubsequenceIn(term, names.lowered, from, to)
      ) {
        candidate = true;
        if (scoreAll) {
          const score = subsequenceScore(term, names, i, this.requests[i].name, wide);
          if (score !== null && !(score * WEIGHTS[0] <= best)) best = score * WEIGHTS[0];
        } else {
          bound = subsequenceMost * WEIGHTS[0];
          deferred = 1;
        }
      }
    }
    // A URL weighs less than a name: once a field scores what no URL can beat, the URL is not
    // searched (on a tie the earlier field counts anyway).
    if (!(best >= urlMost(length)) && (termMask & ~urls.masks[i]) === 0) {
      const from = urls.starts[i];
      const to = urls.starts[i + 1] - 1;
      let hit = hits[2 * k + 1];
      if (hit < from) hits[2 * k + 1] = hit = nextHit(urls.lowered, term, from);
      let score: number | null = null;
      if (hit < to) {
        candidate = true;
        score = substringScore(length, hit - from, urls.texts, hit);
      } else if (
        length > 1 &&
        !(candidate && subsequenceMost * WEIGHTS[1] <= best) &&
        isSubsequenceIn(term, urls.lowered, from, to)
      ) {
        candidate = true;
        if (scoreAll) score = subsequenceScore(term, urls, i, this.requests[i].url, wide);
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
  private deferredFields(
    term: string,
    wide: boolean,
    i: number,
    best: number,
    deferred: number,
  ): number {
    const { names, urls } = this.prepared;
    if (deferred & 1) {
      const score = subsequenceScore(term, names, i, this.requests[i].name, wide);
      if (score !== null && !(score * WEIGHTS[0] <= best)) best = score * WEIGHTS[0];
    }
    if (deferred & 2) {
      const score = subsequenceScore(term, urls, i, this.requests[i].url, wide);
      if (score !== null && !(score * WEIGHTS[1] <= best)) best = score * WEIGHTS[1];
    }
    return best;
  }

  /**
   * The most request `i` (slot `p` of the earlier scan's candidates) could score, judged from
   * where its terms occur, without scoring any subsequence: a name holding a term counts what
   * that place scores, a field that could hold it only as a subsequence counts its bound, and a
   * URL counts the most a URL can score unless `searchUrls`, when the place where it holds the
   * term is found as for names. A term scored before counts its score. NaN when some term is
   * not even made of characters one of the request's texts has: then it is no candidate.
   */
  private entryMost(scan: ScanTerms, i: number, p: number, searchUrls: boolean): number {
    const { names, urls, pathOf, methodOf } = this.prepared;
    let most = 0;
    for (let k = 0; k < scan.terms.length; k++) {
      const before = scan.known[k];
      if (before !== null && before[p] !== UNSCORED) {
        most += before[p];
        continue;
      }
      const term = scan.terms[k];
      const length = term.length;
      const termMask = scan.masks[k];
      let candidate = false;
      // -Infinity where the term is in a field yet scores nothing there.
      let best = -Infinity;
      const path = scan.pathScores[k][pathOf[i]];
      if (path === path) {
        candidate = true;
        if (path > best) best = path;
      }
      const method = scan.methodScores[k][methodOf[i]];
      if (method === method) {
        candidate = true;
        if (method > best) best = method;
      }
      if ((termMask & ~names.masks[i]) === 0) {
        candidate = true;
        const from = names.starts[i];
        let hit = scan.hits[2 * k];
        if (hit < from) scan.hits[2 * k] = hit = nextHit(names.lowered, term, from);
        if (hit < names.starts[i + 1] - 1) {
          const score = substringScore(length, hit - from, names.texts, hit) * WEIGHTS[0];
          if (score > best) best = score;
        } else if (length > 1 && subsequenceBound(length) * WEIGHTS[0] > best)
          best = subsequenceBound(length) * WEIGHTS[0];
      }
      if ((termMask & ~urls.masks[i]) === 0) {
        candidate = true;
        let score = urlMost(length);
        if (searchUrls) {
          const from = urls.starts[i];
          let hit = scan.hits[2 * k + 1];
          if (hit < from) scan.hits[2 * k + 1] = hit = nextHit(urls.lowered, term, from);
          score =
            hit < urls.starts[i + 1] - 1
              ? substringScore(length, hit - from, urls.texts, hit) * WEIGHTS[1]
              : length > 1
                ? subsequenceBound(length) * WEIGHTS[1]
                : -Infinity;
        }
        if (score > best) best = score;
      }
      if (!candidate) return NaN;
      most += best;
    }
    return most;
  }

  /** Whether some field of request `i` has the characters of term `k`. */
  private mayHold(scan: ScanTerms, k: number, i: number): boolean {
    const { names, urls, pathOf, methodOf } = this.prepared;
    const mask = scan.masks[k];
    if ((mask & ~names.masks[i]) === 0 || (mask & ~urls.masks[i]) === 0) return true;
    const path = scan.pathScores[k][pathOf[i]];
    const method = scan.methodScores[k][methodOf[i]];
    return path === path || method === method;
  }

  /**
   * The first request from `i` on whose name holds some term (or whose name or URL does, with
   * `urls`); past the last request when none does.
   */
  private nextHolder(scan: ScanTerms, i: number, urls: boolean): number {
    const { names, count } = this.prepared;
    let next = count;
    for (let k = 0; k < scan.terms.length; k++) {
      for (let f = 0; f < (urls ? 2 : 1); f++) {
        const field = f === 0 ? names : this.prepared.urls;
        const from = field.starts[i];
        let hit = scan.hits[2 * k + f];
        if (hit < from) scan.hits[2 * k + f] = hit = nextHit(field.lowered, scan.terms[k], from);
        if (hit < field.starts[next]) next = requestAt(field.starts, hit, i, next);
      }
    }
    return next;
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
    const count = pool ? pool.length : this.prepared.count;
    const known = terms.map((term) => {
      const at = earlier ? earlier.terms.indexOf(term) : -1;
      return at >= 0 ? earlier!.scores[at] : null;
    });
    const termMasks = terms.map(maskOf);
    const wides = terms.map((term) => SURROGATE.test(term));
    const pathScores = terms.map((term) => sharedScores(term, this.prepared.paths, WEIGHTS[2]));
    const methodScores = terms.map((term) => sharedScores(term, this.prepared.methods, WEIGHTS[3]));
    const unbeatable = terms.reduce((sum, term) => sum + termBound(term.length), 0);
    // The most a request can score with no term in its name, then with none in its name or URL.
    let outsideNames = 0;
    let outsideTexts = 0;
    terms.forEach((term, k) => {
      let shared = -Infinity;
      for (const score of pathScores[k]) if (score > shared) shared = score;
      for (const score of methodScores[k]) if (score > shared) shared = score;
      const subsequence = term.length > 1 ? subsequenceBound(term.length) * WEIGHTS[0] : -Infinity;
      outsideNames += Math.max(shared, urlMost(term.length), subsequence);
      outsideTexts += Math.max(shared, subsequence);
    });
    const n = this.prepared.count;
    const indices = this.spareIndices.pop() ?? new Int32Array(n);
    const scores = terms.map(() => this.spareScores.pop() ?? new Float64Array(n));
    // Per term, for the entry at hand: what its unscored fields could add, and which they are.
    const bounds = new Float64Array(terms.length);
    const deferrals = new Int32Array(terms.length);
    // Before any request: the first request asks for a search.
    const hits = new Float64Array(2 * terms.length).fill(-1);
    const state: ScanTerms = { terms, masks: termMasks, known, pathScores, methodScores, hits };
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
      if (full) {
        // Most requests cannot beat the results once they are full, and telling so from where
        // their terms occur is cheaper than scoring them: the URLs are searched only when the
        // names leave it open. Those that might hold every term stay candidates for the next
        // key press, unscored.
        const last = top[REQUEST_LIMIT - 1].score;
        // Once no request could beat them without holding some term in its name (or in its
        // name or URL), those holding none are passed over together up to the next that does,
        // kept as candidates, unscored: the next key press judges them if it must.
        const holders = outsideNames <= last ? 1 : outsideTexts <= last ? 2 : 0;
        if (holders !== 0) {
          const next = this.nextHolder(state, i, holders === 2);
          if (next > i) {
            passing: for (; p < count; p++) {
              const j = pool ? pool[p] : p;
              if (j >= next) break;
              for (let k = 0; k < terms.length; k++) {
                if (!known[k] && !this.mayHold(state, k, j)) continue passing;
              }
              for (let k = 0; k < terms.length; k++) {
                const before = known[k];
                scores[k][found] = before ? before[p] : UNSCORED;
              }
              indices[found++] = j;
            }
            // The loop's step brings it to the holder.
            p--;
            continue;
          }
        }
        let most = this.entryMost(state, i, p, false);
        if (most > last) most = this.entryMost(state, i, p, true);
        if (!(most > last)) {
          if (most !== most) continue;
          for (let k = 0; k < terms.length; k++) {
            const before = known[k];
            scores[k][found] = before ? before[p] : UNSCORED;
          }
          indices[found++] = i;
          continue;
        }
      }
      let total = 0;
      let open = 0;
      for (let k = 0; k < terms.length; k++) {
        const before = known[k];
        let best = before ? before[p] : NaN;
        bounds[k] = -Infinity;
        deferrals[k] = 0;
        if (!before || best === UNSCORED) {
          if (
            !this.termFields(
              terms[k],
              termMasks[k],
              k,
              i,
              pathScores,
              methodScores,
              hits,
              wides[k],
              !full,
            )
          )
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
            best = this.deferredFields(terms[k], wides[k], i, best, deferrals[k]);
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
      own: { indices, scores },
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
