import { afterEach, describe, expect, it } from 'vitest';
import { setDictionary, setLanguage } from '../i18n';
import {
  dayLabel,
  errorText,
  formatDuration,
  formatSize,
  markedText,
  methodBadge,
  shortMethod,
  statusTone,
  timeLabel,
  urlWithoutScheme,
} from './format';

const RU = {
  '{size} B': '{size} Б',
  '{size} KB': '{size} КБ',
  '{size} MB': '{size} МБ',
  '{size} GB': '{size} ГБ',
  '{time} ms': '{time} мс',
  '{time} s': '{time} с',
  '{min} min {sec} s': '{min} мин {sec} с',
  Today: 'Сегодня',
  Yesterday: 'Вчера',
};

function inRussian<T>(fn: () => T): T {
  const saved = setDictionary('ru', RU);
  setLanguage('ru');
  try {
    return fn();
  } finally {
    setLanguage('en');
    setDictionary('ru', saved);
  }
}

afterEach(() => setLanguage('en'));

describe('sizes', () => {
  it.each([
    [null, '—'],
    [undefined, '—'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [10 * 1024 - 1, '10.00 KB'],
    [10 * 1024, '10.0 KB'],
    [100 * 1024, '100 KB'],
    [1024 * 1024, '1.00 MB'],
    [5.5 * 1024 ** 3, '5.50 GB'],
    [2048 * 1024 ** 3, '2048 GB'],
  ])('%s bytes → %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('uses Russian units and the decimal comma', () => {
    inRussian(() => {
      expect(formatSize(1024)).toBe('1,00 КБ');
      expect(formatSize(1023)).toBe('1023 Б');
      expect(formatSize(150 * 1024 * 1024)).toBe('150 МБ');
    });
  });
});

describe('durations', () => {
  it.each([
    [null, '—'],
    [0.456, '0.46 ms'],
    [5.55, '5.5 ms'],
    [999.4, '999 ms'],
    [1000, '1.00 s'],
    [9994, '9.99 s'],
    [12_345, '12.3 s'],
    [59_999, '60.0 s'],
    [60_000, '1 min 0 s'],
    [61_500, '1 min 2 s'],
    [119_600, '2 min 0 s'],
    [3_725_000, '62 min 5 s'],
  ])('%s ms → %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });

  it('uses the Russian decimal comma and words', () => {
    inRussian(() => {
      expect(formatDuration(1234)).toBe('1,23 с');
      expect(formatDuration(0.5)).toBe('0,50 мс');
      expect(formatDuration(61_500)).toBe('1 мин 2 с');
    });
  });
});

describe('day and time labels', () => {
  const now = new Date(2026, 11, 15, 10, 30).getTime();

  it('names today and yesterday by calendar day', () => {
    expect(dayLabel(new Date(2026, 11, 15, 0, 1).getTime(), now)).toBe('Today');
    expect(dayLabel(new Date(2026, 11, 14, 23, 59).getTime(), now)).toBe('Yesterday');
    inRussian(() => expect(dayLabel(now, now)).toBe('Сегодня'));
  });

  it('adds the year only when far away', () => {
    const near = dayLabel(new Date(2026, 5, 1).getTime(), now);
    expect(near).toContain('Jun');
    expect(near).not.toContain('2026');
    const far = dayLabel(new Date(2025, 0, 3).getTime(), now);
    expect(far).toContain('2025');
    expect(timeLabel(new Date(2026, 0, 1, 7, 5).getTime())).toBe('07:05');
  });
});

describe('badges and tones', () => {
  it.each([
    [null, 'error'],
    [0, 'error'],
    [101, 'info'],
    [204, 'ok'],
    [302, 'redirect'],
    [404, 'client'],
    [503, 'server'],
  ])('status %s is %s', (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });

  it.each([
    ['DELETE', 'DEL'],
    ['options', 'OPT'],
    ['PATCH', 'PATCH'],
    ['PROPFIND', 'PROPF'],
    ['UNLOCK', 'UNLOCK'],
    ['', 'GET'],
  ])('%s shows as %s', (method, short) => {
    expect(shortMethod(method)).toBe(short);
  });

  it('colours standard methods and shares one colour for the rest', () => {
    expect(methodBadge('post')).toEqual({ text: 'POST', tone: 'post' });
    expect(methodBadge(null)).toEqual({ text: 'GET', tone: 'get' });
    expect(methodBadge('PROPFIND')).toEqual({ text: 'PROPFIND', tone: 'other' });
  });

  it.each([
    ['https://h.test/a', 'h.test/a'],
    ['HTTP://h.test', 'h.test'],
    ['git+ssh://x', 'x'],
    ['h.test/https://x', 'h.test/https://x'],
    ['{{base}}/a', '{{base}}/a'],
  ])('%s without scheme', (url, shown) => {
    expect(urlWithoutScheme(url)).toBe(shown);
  });

  it('groups adjacent marked characters', () => {
    expect(markedText('Get user', [0, 1, 2, 4])).toEqual([
      { text: 'Get', marked: true },
      { text: ' ', marked: false },
      { text: 'u', marked: true },
      { text: 'ser', marked: false },
    ]);
  });
});

describe('error text', () => {
  it.each([
    ['plain', 'plain'],
    [new Error('boom'), 'boom'],
    [{ kind: 'dns', message: 'no host' }, 'no host'],
    [{ message: 42 }, '42'],
    [null, 'null'],
    [7, '7'],
  ])('%j', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
