import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  currentLanguage,
  dateLocale,
  flattenSections,
  mark,
  richText,
  setDictionary,
  setLanguage,
  t,
  type Dictionary,
} from './index';
import { englishPlural, russianPlural } from './plural';

// A small dictionary of its own, so these tests do not depend on the real wording.
const TEST_DICTIONARY = flattenSections({
  common: { Name: 'Название', 'cookie::Name': 'Имя', 'Hello {name}': 'Привет, {name}' },
  sidebar: {
    '{count} request|{count} requests': {
      one: '{count} запрос',
      few: '{count} запроса',
      many: '{count} запросов',
      other: '{count} запроса',
    },
    'only other|only others': { other: 'всегда {count}' },
    'no forms|no forms plural': {},
  },
});

let saved: Dictionary;
beforeEach(() => {
  saved = setDictionary('ru', TEST_DICTIONARY);
});
afterEach(() => {
  setDictionary('ru', saved);
  setLanguage('en');
});

describe('plural categories', () => {
  it.each([
    [0, 'other', 'many'],
    [1, 'one', 'one'],
    [2, 'other', 'few'],
    [4, 'other', 'few'],
    [5, 'other', 'many'],
    [11, 'other', 'many'],
    [12, 'other', 'many'],
    [14, 'other', 'many'],
    [21, 'other', 'one'],
    [22, 'other', 'few'],
    [111, 'other', 'many'],
    [112, 'other', 'many'],
    [101, 'other', 'one'],
    [1.5, 'other', 'other'],
  ])('%d: English %s, Russian %s', (n, en, ru) => {
    expect(englishPlural(n)).toBe(en);
    expect(russianPlural(n)).toBe(ru);
  });
});

describe('translate', () => {
  const plural = '{count} request|{count} requests';

  it('chooses English plural halves', () => {
    expect(t(plural, { count: 1 })).toBe('1 request');
    expect(t(plural, { count: 0 })).toBe('0 requests');
    expect(t(plural)).toBe('{count} requests');
  });

  it.each([
    [1, '1 запрос'],
    [3, '3 запроса'],
    [11, '11 запросов'],
    [21, '21 запрос'],
    [1.5, '1.5 запроса'],
  ])('Russian plural for %d', (count, text) => {
    setLanguage('ru');
    expect(t(plural, { count })).toBe(text);
  });

  it('falls back to "other", then to English, when a form is missing', () => {
    setLanguage('ru');
    expect(t('only other|only others', { count: 1 })).toBe('всегда 1');
    expect(t('no forms|no forms plural', { count: 2 })).toBe('no forms plural');
  });

  it('separates context prefixes', () => {
    expect(t('cookie::Name')).toBe('Name');
    setLanguage('ru');
    expect(t('cookie::Name')).toBe('Имя');
    expect(t('Name')).toBe('Название');
    expect(t('body::Raw')).toBe('Raw');
  });

  it('shows a missing key in English in both languages', () => {
    setLanguage('ru');
    expect(t('Nothing like this')).toBe('Nothing like this');
  });

  it('fills placeholders it has values for and leaves the rest', () => {
    expect(t('Hello {name} and {other}', { name: 'Ann' })).toBe('Hello Ann and {other}');
    expect(t('Hello {name}')).toBe('Hello {name}');
    expect(t('Hello {name}', { name: '{other}' })).toBe('Hello {other}');
    expect(t('Token or {{variable}}', { variable: 'x' })).toBe('Token or {{variable}}');
    expect(t('{a}{a}', { a: 0 })).toBe('00');
    setLanguage('ru');
    expect(t('Hello {name}', { name: 'Ann' })).toBe('Привет, Ann');
  });

  it('marks keys unchanged', () => {
    expect(mark('Cannot save: {error}')).toBe('Cannot save: {error}');
  });
});

describe('languages', () => {
  it('accepts known codes only and picks the date locale', () => {
    setLanguage('ru');
    expect(currentLanguage()).toBe('ru');
    expect(dateLocale()).toBe('ru-RU');
    setLanguage('de');
    expect(currentLanguage()).toBe('en');
    expect(dateLocale()).toBe('en-GB');
  });

  it('sets the document language when there is a document', () => {
    const g = globalThis as { document?: unknown };
    const el = { lang: '' };
    g.document = { documentElement: el };
    try {
      setLanguage('ru');
      expect(el.lang).toBe('ru');
    } finally {
      delete g.document;
    }
  });
});

describe('rich text', () => {
  it('splits at the placeholders left open', () => {
    expect(richText('Uses {auth} from folder “{name}”.', { auth: 'Basic' })).toEqual([
      { text: 'Uses Basic from folder “' },
      { placeholder: 'name' },
      { text: '”.' },
    ]);
    expect(richText('{a}{b}')).toEqual([{ placeholder: 'a' }, { placeholder: 'b' }]);
    setLanguage('ru');
    expect(richText('Hello {name}')).toEqual([{ text: 'Привет, ' }, { placeholder: 'name' }]);
  });
});

describe('the shipped dictionary', () => {
  it('is flattened from its sections into the Russian table', () => {
    setDictionary('ru', saved);
    setLanguage('ru');
    // Present in the real dictionary under one of its sections.
    expect(t('{size} KB', { size: '1,00' })).toBe('1,00 КБ');
  });
});
