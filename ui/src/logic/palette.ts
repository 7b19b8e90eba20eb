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
// is lower-cased once, entries that cannot match are dropped by one cheap scan, and a query that
// only narrows the previous one searches the previous matches alone. The results are exactly
// those of `paletteResults`.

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

interface Prepared {
  request: PaletteRequest;
  name: string;
  url: string;
  path: string;
  method: string;
}

export function prepareRequests(requests: readonly PaletteRequest[]): Prepared[] {
  // Paths and methods repeat across a folder's requests: each distinct text is lowered once.
  const lowered = new Map<string, string>();
  const shared = (text: string) => {
    let low = lowered.get(text);
    if (low === undefined) lowered.set(text, (low = lowerSameLength(text)));
    return low;
  };
  return requests.map((request) => ({
    request,
    name: lowerSameLength(request.name),
    url: lowerSameLength(request.url),
    path: shared(request.path),
    method: shared(request.method),
  }));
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

/**
 * Whether the term's characters appear in order across the four fields read one after another:
 * a term that does not cannot match any single field, so the entry is skipped cheaply.
 */
function mayMatch(term: string, entry: Prepared): boolean {
  let i = 0;
  i = advance(term, i, entry.name);
  if (i < term.length) i = advance(term, i, entry.url);
  if (i < term.length) i = advance(term, i, entry.path);
  if (i < term.length) i = advance(term, i, entry.method);
  return i === term.length;
}

/** How far into `term` a subsequence match reaches after also reading `field`. */
function advance(term: string, i: number, field: string): number {
  let at = 0;
  while (i < term.length) {
    at = field.indexOf(term[i], at);
    if (at < 0) return i;
    at++;
    i++;
  }
  return i;
}

const WEIGHTS = [1.6, 1, 0.7, 0.5] as const;

/** `matchEntry` over the four request fields, on prepared texts. */
function matchPrepared(terms: readonly string[], entry: Prepared): EntryMatch | null {
  const { request } = entry;
  const texts = [request.name, request.url, request.path, request.method];
  const lowered = [entry.name, entry.url, entry.path, entry.method];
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

/** The entry's score alone: what `matchPrepared` gives, without collecting highlights. */
function scorePrepared(terms: readonly string[], entry: Prepared): number | null {
  const { request } = entry;
  let total = 0;
  for (const term of terms) {
    let best: number | null = null;
    const name = scoreLowered(term, request.name, entry.name);
    if (name !== null) best = name * WEIGHTS[0];
    const url = scoreLowered(term, request.url, entry.url);
    if (url !== null && (best === null || url * WEIGHTS[1] > best)) best = url * WEIGHTS[1];
    const path = scoreLowered(term, request.path, entry.path);
    if (path !== null && (best === null || path * WEIGHTS[2] > best)) best = path * WEIGHTS[2];
    const method = scoreLowered(term, request.method, entry.method);
    if (method !== null && (best === null || method * WEIGHTS[3] > best))
      best = method * WEIGHTS[3];
    if (best === null) return null;
    total += best;
  }
  return total;
}

interface Ranked {
  entry: Prepared;
  score: number;
}

/** Keeps the best `limit` of a stream in the order a stable sort by descending score gives. */
function pushTop(top: Ranked[], ranked: Ranked, limit: number) {
  if (top.length >= limit && ranked.score <= top[top.length - 1].score) return;
  // After every entry scoring at least as much: equal scores keep their arrival order.
  let lo = 0;
  let hi = top.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (top[mid].score >= ranked.score) lo = mid + 1;
    else hi = mid;
  }
  top.splice(lo, 0, ranked);
  if (top.length > limit) top.pop();
}

const REQUEST_LIMIT = 60;

/** A search over prepared requests that remembers its last matches for the next keystroke. */
export class PaletteSearch {
  private lastTerms: string[] | null = null;
  private lastMatches: Prepared[] = [];

  constructor(
    private readonly prepared: Prepared[],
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

    // A query whose every earlier term lives on inside one of its terms matches a subset of
    // what the earlier query matched.
    const narrows =
      this.lastTerms !== null &&
      this.lastTerms.every((old) => terms.some((term) => isSubsequence(old, term)));
    const pool = narrows ? this.lastMatches : this.prepared;
    const matches: Prepared[] = [];
    const top: Ranked[] = [];
    for (const entry of pool) {
      let possible = true;
      for (const term of terms) {
        if (!mayMatch(term, entry)) {
          possible = false;
          break;
        }
      }
      if (!possible) continue;
      const score = scorePrepared(terms, entry);
      if (score === null) continue;
      matches.push(entry);
      pushTop(top, { entry, score }, REQUEST_LIMIT);
    }
    // Highlights only for the entries shown.
    const shown: PaletteResult[] = top.map(({ entry }) => ({
      kind: 'request',
      request: entry.request,
      ...matchPrepared(terms, entry)!,
    }));
    this.lastTerms = terms;
    this.lastMatches = matches;
    return { commandMode, hasQuery: true, results: [...shown, ...plain.results] };
  }
}
