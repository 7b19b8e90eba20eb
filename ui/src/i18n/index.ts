import ru from './ru.json';
import { englishPlural, russianPlural } from './plural';
import { isApplePlatform, otherPlatformWords, type NavigatorLike } from './platform';

export type PluralForms = { one?: string; few?: string; many?: string; other?: string };
export type DictionaryEntry = string | PluralForms;
export type Dictionary = Record<string, DictionaryEntry>;
/** The dictionary as it is written: named sections of entries. */
export type SectionedDictionary = Record<string, Dictionary>;
export type Params = Record<string, string | number | boolean | null | undefined>;

export type LanguageCode = 'en' | 'ru';

export const LANGUAGES: readonly { code: LanguageCode; label: string }[] = [
  { code: 'en', label: 'English' },
  { code: 'ru', label: 'Русский' },
];

/** Merges the sections into one map; later sections win on a duplicate key. */
export function flattenSections(sections: SectionedDictionary): Dictionary {
  const out: Dictionary = {};
  for (const section of Object.values(sections)) {
    if (section && typeof section === 'object') Object.assign(out, section);
  }
  return out;
}

// English is the keys themselves, so it has an empty table.
const tables: Record<string, Dictionary> = {
  en: {},
  ru: flattenSections(ru as SectionedDictionary),
};

let current: LanguageCode = 'en';

let apple = isApplePlatform((globalThis as { navigator?: NavigatorLike }).navigator);

/** Whether texts use a Mac's words; set from the web view's platform at start. */
export function setApplePlatform(value: boolean): void {
  apple = value;
}

export function isApple(): boolean {
  return apple;
}

/** The modifier of shortcuts as shown: "⌘" on Apple platforms, "Ctrl+" elsewhere. */
export function modText(): string {
  return apple ? '⌘' : 'Ctrl+';
}

/**
 * Replaces the table of a language and returns the previous one, so tests can run the lookup
 * against a small known dictionary and put the real one back afterwards.
 */
export function setDictionary(code: LanguageCode, dictionary: Dictionary): Dictionary {
  const previous = tables[code];
  tables[code] = dictionary;
  return previous;
}

export function setLanguage(code: string): void {
  current = code === 'ru' ? 'ru' : 'en';
  const doc = (globalThis as { document?: { documentElement?: { lang: string } } }).document;
  if (doc?.documentElement) doc.documentElement.lang = current;
}

export function currentLanguage(): LanguageCode {
  return current;
}

/** Locale for date and time labels. */
export function dateLocale(): string {
  return current === 'ru' ? 'ru-RU' : 'en-GB';
}

/** Marks a key for translation later; returns it unchanged. */
export function mark<K extends string>(key: K): K {
  return key;
}

// A word in braces; a doubled brace such as {{variable}} is ordinary text.
const PLACEHOLDER = /(?<!\{)\{(\w+)\}(?!\})/g;

function countOf(params?: Params): number {
  const c = params?.count;
  const n = typeof c === 'number' ? c : Number(c ?? 0);
  return Number.isFinite(n) ? n : 0;
}

function fill(text: string, params?: Params): string {
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

function english(key: string, params?: Params): string {
  const sep = key.indexOf('::');
  const text = sep >= 0 ? key.slice(sep + 2) : key;
  const bar = text.indexOf('|');
  if (bar < 0) return text;
  return englishPlural(countOf(params)) === 'one' ? text.slice(0, bar) : text.slice(bar + 1);
}

/** The text to show for an English key in the current language. */
export function t(key: string, params?: Params): string {
  const entry = current === 'en' ? undefined : tables[current]?.[key];
  let text: string;
  if (typeof entry === 'string') {
    text = entry;
  } else if (entry && typeof entry === 'object') {
    const category = russianPlural(countOf(params));
    text = entry[category as keyof PluralForms] ?? entry.other ?? english(key, params);
  } else {
    text = english(key, params);
  }
  if (!apple) text = otherPlatformWords(text, current);
  return fill(text, params);
}

/** Piece of a translated text: plain text or the name of a placeholder to render in its place. */
export type RichPart = { text: string } | { placeholder: string };

/**
 * Splits a translated text at the {name} placeholders that `params` does not fill, so the caller
 * can put styled elements (bold names, code) there.
 */
export function richText(key: string, params?: Params): RichPart[] {
  const text = t(key, params);
  const parts: RichPart[] = [];
  let last = 0;
  for (const m of text.matchAll(PLACEHOLDER)) {
    const at = m.index ?? 0;
    if (at > last) parts.push({ text: text.slice(last, at) });
    parts.push({ placeholder: m[1] });
    last = at + m[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last) });
  return parts;
}
