import { DYNAMIC_VARIABLES } from './dynamic';
import type { LookupResult, Scope } from './scope';

/** Bullets standing for a secret value: one per character, but never telling a length below 6 or above 24. */
export function secretBullets(value: string): string {
  return '•'.repeat(Math.min(24, Math.max(6, [...value].length)));
}

/** UI text key and parameters of the badge a tooltip shows for where a variable comes from. */
export function sourceBadge(r: Pick<LookupResult, 'source' | 'sourceName'>): {
  key: string;
  params?: { name: string };
} {
  switch (r.source) {
    case 'environment':
      return { key: 'Environment · {name}', params: { name: r.sourceName } };
    case 'collection':
      return { key: 'Collection · {name}', params: { name: r.sourceName } };
    case 'global':
      return { key: 'Global' };
    default:
      return { key: 'Dynamic' };
  }
}

/** The lower-case form of the badge, shown as a completion's detail. */
export function sourceDetail(r: Pick<LookupResult, 'source' | 'sourceName'>): {
  key: string;
  params?: { name: string };
} {
  switch (r.source) {
    case 'environment':
      return { key: 'environment · {name}', params: { name: r.sourceName } };
    case 'collection':
      return { key: 'collection · {name}', params: { name: r.sourceName } };
    case 'global':
      return { key: 'global' };
    default:
      return { key: 'dynamic' };
  }
}

export type ReferenceState = 'ok' | 'missing' | 'dynamic';

/** How a reference to `name` is marked in an editor. */
export function referenceState(scope: Scope, name: string): ReferenceState {
  const found = scope.get(name);
  if (!found) return 'missing';
  return found.source === 'dynamic' ? 'dynamic' : 'ok';
}

export interface VariableOption {
  name: string;
  /** Where the value comes from; dynamic variables come last. */
  source: LookupResult['source'];
  sourceName: string;
  secret: boolean;
  value: string;
  /** UI text key of a dynamic variable's description. */
  description: string;
  /** Higher ranks first: environment, collection, globals, then dynamic. */
  rank: number;
}

const RANK: Record<LookupResult['source'], number> = {
  environment: 3,
  collection: 2,
  global: 1,
  dynamic: -1,
};

/** Everything "{{" can complete to: each defined name once, in priority order, then the dynamic names. */
export function variableOptions(scope: Scope): VariableOption[] {
  const out: VariableOption[] = scope.all().map((r) => ({
    name: r.name,
    source: r.source,
    sourceName: r.sourceName,
    secret: r.secret,
    value: r.value,
    description: r.description,
    rank: RANK[r.source],
  }));
  for (const d of DYNAMIC_VARIABLES) {
    out.push({
      name: d.name,
      source: 'dynamic',
      sourceName: 'Dynamic',
      secret: false,
      value: '',
      description: d.description,
      rank: RANK.dynamic,
    });
  }
  return out;
}

/**
 * What accepting a completed name inserts: the name, and the closing braces unless the text
 * after the cursor already starts with them. `cursor` is counted from the start of the insert.
 */
export function completionInsert(name: string, after: string): { insert: string; cursor: number } {
  if (after.startsWith('}}')) return { insert: name, cursor: name.length + 2 };
  return { insert: name + '}}', cursor: name.length + 2 };
}

/** The text a single-line field keeps: each line break (LF or CR LF, or a lone CR) becomes one space. */
export function joinLines(text: string): string {
  return text.replace(/\r\n|\r|\n/g, ' ');
}

/** The "{{" reference around `pos` in `line` (positions relative to the line), if any. */
export function referenceAt(
  line: string,
  pos: number,
): { name: string; start: number; end: number } | null {
  const re = /\{\{([^{}]+?)\}\}/g;
  for (let m = re.exec(line); m; m = re.exec(line)) {
    const start = m.index;
    const end = start + m[0].length;
    if (pos >= start && pos <= end) return { name: m[1], start, end };
    if (start > pos) break;
  }
  return null;
}

/** Header names offered in the key column of the Headers table. */
export const HEADER_NAMES: readonly string[] = [
  'Accept',
  'Accept-Encoding',
  'Accept-Language',
  'Authorization',
  'Cache-Control',
  'Connection',
  'Content-Disposition',
  'Content-Encoding',
  'Content-Language',
  'Content-Length',
  'Content-Type',
  'Cookie',
  'Date',
  'ETag',
  'Expect',
  'Forwarded',
  'From',
  'Host',
  'If-Match',
  'If-Modified-Since',
  'If-None-Match',
  'If-Unmodified-Since',
  'Origin',
  'Pragma',
  'Range',
  'Referer',
  'User-Agent',
  'X-Api-Key',
  'X-Correlation-Id',
  'X-Forwarded-For',
  'X-Forwarded-Host',
  'X-Forwarded-Proto',
  'X-Request-Id',
  'X-Requested-With',
];

/**
 * The word a plain word completion works on: the characters before the cursor other than
 * whitespace, ":" and braces. Null inside an open "{{", where variables are completed instead.
 */
export function wordBefore(textBeforeCursor: string): { word: string; from: number } | null {
  if (/\{\{[^{}]*$/.test(textBeforeCursor)) return null;
  const m = /[^\s:{}]*$/.exec(textBeforeCursor);
  const word = m ? m[0] : '';
  return { word, from: textBeforeCursor.length - word.length };
}
