import { afterEach, describe, expect, it } from 'vitest';
import { setLanguage, t } from './index';

const REQUESTS = '{count} request|{count} requests';

afterEach(() => setLanguage('en'));

describe('lookup with the real Russian dictionary', () => {
  it('chooses the English plural form by count', () => {
    setLanguage('en');
    expect(t(REQUESTS, { count: 1 })).toBe('1 request');
    expect(t(REQUESTS, { count: 0 })).toBe('0 requests');
    expect(t(REQUESTS, { count: 21 })).toBe('21 requests');
  });

  it.each([
    [1, '1 запрос'],
    [3, '3 запроса'],
    [11, '11 запросов'],
    [21, '21 запрос'],
    [1.5, '1.5 запроса'],
    [12, '12 запросов'],
    [22, '22 запроса'],
    [0, '0 запросов'],
  ])('gives the Russian form for %s requests', (count, expected) => {
    setLanguage('ru');
    expect(t(REQUESTS, { count })).toBe(expected);
  });

  it('fills every placeholder of a plural entry, not only the count', () => {
    setLanguage('ru');
    const key =
      'Added {count} variable to the collection “{name}”|Added {count} variables to the collection “{name}”';
    expect(t(key, { count: 2, name: 'API' })).toBe('Добавлены 2 переменные в коллекцию «API»');
    expect(t(key, { count: 5, name: 'API' })).toBe('Добавлено 5 переменных в коллекцию «API»');
  });

  it('separates a context-prefixed key from the bare word', () => {
    setLanguage('en');
    expect(t('cookie::Name')).toBe('Name');
    expect(t('Name')).toBe('Name');
    setLanguage('ru');
    expect(t('cookie::Name')).toBe('Имя');
    expect(t('Name')).toBe('Название');
    expect(t('body::Raw')).toBe('Raw');
    expect(t('Raw')).toBe('Исходный');
  });

  it('shows a key missing from the dictionary in English, also in Russian mode', () => {
    setLanguage('ru');
    expect(t('A text nobody translated')).toBe('A text nobody translated');
    expect(t('apple|apples', { count: 1 })).toBe('apple');
    expect(t('apple|apples', { count: 3 })).toBe('apples');
    expect(t('extra::Only {n} left', { n: 2 })).toBe('Only 2 left');
  });

  it('leaves placeholders without a value in the text', () => {
    setLanguage('ru');
    expect(t('Cannot save: {error}')).toBe('Не удалось сохранить: {error}');
    expect(t('{min} min {sec} s', { min: 2 })).toBe('2 мин {sec} с');
  });

  it('switches back to English for an unknown language code', () => {
    setLanguage('ru');
    expect(t('Save')).toBe('Сохранить');
    setLanguage('de');
    expect(t('Save')).toBe('Save');
  });
});
