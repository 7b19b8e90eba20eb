import { describe, expect, it } from 'vitest';
import ru from './ru.json';

type Forms = { one: string; few: string; many: string; other: string };
type Entry = string | Forms;

const sections = ru as unknown as Record<string, Record<string, Entry>>;

const SECTIONS: [string, number][] = [
  ['common', 31],
  ['cookies', 25],
  ['dialogs', 73],
  ['request', 119],
  ['response', 59],
  ['settings', 34],
  ['sidebar', 79],
  ['state', 95],
];

const PLURAL_KEYS = [
  '{count} cookie|{count} cookies',
  'Added {count} variable to globals|Added {count} variables to globals',
  'Added {count} variable to the collection “{name}”|Added {count} variables to the collection “{name}”',
  'Added {count} variable to the new environment “{name}” (now active)|Added {count} variables to the new environment “{name}” (now active)',
  'Added {count} variable to “{name}”|Added {count} variables to “{name}”',
  'collection|collections',
  'environment|environments',
  'folder|folders',
  'in {count} place|in {count} places',
  'request|requests',
  '{count} folder|{count} folders',
  '{count} variable|{count} variables',
  '{count} warning|{count} warnings',
  'This request has {count} saved response example. It is kept but not shown yet.|This request has {count} saved response examples. They are kept but not shown yet.',
  '{count} undefined|{count} undefined',
  'Not defined: {names}. Click to define.|Not defined: {names}. Click to define.',
  '{count} redirect|{count} redirects',
  '{count} collection|{count} collections',
  '{count} environment. Click the circle to make one active.|{count} environments. Click the circle to make one active.',
  '{count} request|{count} requests',
  'It contains {count} item. This cannot be undone.|It contains {count} items. This cannot be undone.',
  '{count} variable will be deleted. This cannot be undone.|{count} variables will be deleted. This cannot be undone.',
];

// {{name}} is literal text (a variable reference shown to the user), so it is
// consumed first and never counted as a placeholder.
function placeholders(text: string): string[] {
  const names: string[] = [];
  for (const m of text.matchAll(/\{\{[^{}]*\}\}|\{(\w+)\}/g)) {
    if (m[1] !== undefined) names.push(m[1]);
  }
  return [...new Set(names)].sort();
}

const entries = Object.entries(sections).flatMap(([section, table]) =>
  Object.entries(table).map(([key, value]) => ({ section, key, value })),
);

describe('Russian dictionary structure', () => {
  // The shipped dictionary comes first, unchanged; texts added since live in sections after it,
  // one per area of the page, so the original stays checkable entry for entry.
  it('has the sections in order with their entry counts', () => {
    expect(Object.keys(sections).slice(0, SECTIONS.length)).toEqual(SECTIONS.map(([name]) => name));
    for (const [name, count] of SECTIONS) {
      expect(Object.keys(sections[name]), name).toHaveLength(count);
    }
    const shipped = entries.filter((e) => SECTIONS.some(([name]) => name === e.section));
    expect(shipped).toHaveLength(515);
  });

  it('holds no key in two sections', () => {
    const seen = new Map<string, string>();
    const clashes: string[] = [];
    for (const { section, key } of entries) {
      const first = seen.get(key);
      if (first !== undefined) clashes.push(`${key} (${first}, ${section})`);
      seen.set(key, section);
    }
    expect(clashes).toEqual([]);
  });

  it('gives four forms exactly to the plural keys', () => {
    const withForms = entries.filter((e) => typeof e.value !== 'string').map((e) => e.key);
    expect(withForms.sort()).toEqual([...PLURAL_KEYS].sort());
    for (const key of PLURAL_KEYS) {
      const value = entries.find((e) => e.key === key)?.value as Forms;
      expect(Object.keys(value), key).toEqual(['one', 'few', 'many', 'other']);
      for (const form of Object.values(value)) {
        expect(typeof form === 'string' && form.trim() !== '', key).toBe(true);
      }
    }
    // Every key with a "|" is a plural pair; nothing else is.
    expect(
      entries
        .filter((e) => e.key.includes('|'))
        .map((e) => e.key)
        .sort(),
    ).toEqual([...PLURAL_KEYS].sort());
  });

  it('keeps exactly the placeholders of each key in every translation', () => {
    const mismatches: string[] = [];
    for (const { key, value } of entries) {
      const expected = placeholders(key);
      const texts = typeof value === 'string' ? [value] : Object.values(value);
      for (const text of texts) {
        if (JSON.stringify(placeholders(text)) !== JSON.stringify(expected)) {
          mismatches.push(`${key} -> ${text}`);
        }
      }
    }
    expect(mismatches).toEqual([]);
  });

  it('has a non-empty text for every key', () => {
    const empty = entries
      .filter((e) => typeof e.value === 'string' && e.value.trim() === '')
      .map((e) => e.key);
    expect(empty).toEqual([]);
  });

  it('uses Russian quotation marks instead of English ones', () => {
    const english = entries.flatMap(({ key, value }) =>
      (typeof value === 'string' ? [value] : Object.values(value))
        .filter((text) => /[“”"]/.test(text))
        .map((text) => `${key} -> ${text}`),
    );
    expect(english).toEqual([]);
  });

  it('translates the given reference entries as written', () => {
    const flat = Object.fromEntries(entries.map((e) => [e.key, e.value]));
    expect(flat['cookie::Name']).toBe('Имя');
    expect(flat['Name']).toBe('Название');
    expect(flat['body::Raw']).toBe('Raw');
    expect(flat['{min} min {sec} s']).toBe('{min} мин {sec} с');
    expect(flat['<calculated when sent>']).toBe('<вычисляется при отправке>');
    expect(flat['{count} request|{count} requests']).toEqual({
      one: '{count} запрос',
      few: '{count} запроса',
      many: '{count} запросов',
      other: '{count} запроса',
    });
  });
});
