import { describe, expect, it } from 'vitest';
import {
  NEW_EXPIRY_SECONDS,
  blankCookie,
  cookieToSave,
  datedExpiry,
  domainCounts,
  filterCookies,
  fromLocalInput,
  keyOf,
  liveCookies,
  toLocalInput,
} from './cookieRules';
import type { Cookie } from './types';

const cookie = (over: Partial<Cookie>): Cookie => ({
  domain: 'api.test',
  includeSubdomains: false,
  path: '/',
  secure: false,
  expires: 0,
  name: 'sid',
  value: 'abc',
  httpOnly: false,
  ...over,
});

const byCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

describe('cookie lists', () => {
  const now = 1_700_000_000;
  const jar = [
    cookie({ domain: '.shop.test', name: 'cart', value: 'Apples' }),
    cookie({ domain: 'shop.test', name: 'lang', value: 'en' }),
    cookie({ domain: 'api.test', name: 'token', value: 'xyz', expires: now + 60 }),
    cookie({ domain: 'api.test', name: 'old', value: 'gone', expires: now }),
    cookie({ domain: 'api.test', name: 'older', value: 'gone', expires: now - 1 }),
  ];

  it('drops dated cookies whose time has come and keeps session ones', () => {
    expect(liveCookies(jar, now).map((c) => c.name)).toEqual(['cart', 'lang', 'token']);
  });

  it('counts per domain without leading dots, sorted, and lists a pre-selected empty host with 0', () => {
    const live = liveCookies(jar, now);
    expect(domainCounts(live, null, byCode)).toEqual([
      { domain: 'api.test', count: 1 },
      { domain: 'shop.test', count: 2 },
    ]);
    expect(domainCounts(live, '127.0.0.1', byCode)).toEqual([
      { domain: '127.0.0.1', count: 0 },
      { domain: 'api.test', count: 1 },
      { domain: 'shop.test', count: 2 },
    ]);
    // A pre-selected domain that has cookies is not listed twice, even written with a dot.
    expect(domainCounts(live, '.shop.test', byCode)).toHaveLength(2);
  });

  it.each([
    // domain, filter, names shown
    [null, '', ['cart', 'lang', 'token']],
    ['shop.test', '', ['cart', 'lang']],
    ['.shop.test', '', ['cart', 'lang']],
    [null, '  APPL ', ['cart']],
    [null, 'LANG', ['lang']],
    [null, 'api.', ['token']],
    ['shop.test', 'xyz', []],
    [null, 'nothing', []],
  ] as const)('domain %s with filter "%s" shows %j', (domain, filter, names) => {
    const shown = filterCookies(liveCookies(jar, now), domain, filter);
    expect(shown.map((c) => c.name)).toEqual(names);
  });
});

describe('the cookie form', () => {
  it('starts a new cookie on the chosen domain, as a session cookie for the whole site', () => {
    expect(blankCookie('.shop.test')).toEqual(
      cookie({ domain: 'shop.test', name: '', value: '', path: '/' }),
    );
    expect(blankCookie(null).domain).toBe('');
  });

  it.each([
    [
      { domain: '  .Api.test ', name: ' sid ' },
      { domain: 'Api.test', name: 'sid' },
    ],
    [
      { domain: '...a.test', name: 'n' },
      { domain: 'a.test', name: 'n' },
    ],
  ])('saves %j as %j', (input, expected) => {
    expect(cookieToSave(cookie(input))).toMatchObject(expected);
  });

  it.each([
    { domain: '', name: 'sid' },
    { domain: '  ', name: 'sid' },
    { domain: '.', name: 'sid' },
    { domain: 'a.test', name: '   ' },
  ])('refuses %j: a cookie needs a domain and a name', (input) => {
    expect(cookieToSave(cookie(input))).toBeNull();
  });

  it('keys an edited cookie by the domain exactly as the jar holds it', () => {
    expect(keyOf(cookie({ domain: '.shop.test', path: '/a', name: 'cart' }))).toEqual({
      domain: '.shop.test',
      path: '/a',
      name: 'cart',
    });
  });

  it('gives a session cookie switched to a date one week from now; a dated one keeps its date', () => {
    expect(datedExpiry({ expires: 0 }, 1000.7)).toBe(1000 + NEW_EXPIRY_SECONDS);
    expect(datedExpiry({ expires: 5000 }, 1000)).toBe(5000);
  });

  it('reads and writes the local date-and-time field to the minute', () => {
    const seconds = new Date(2031, 4, 7, 9, 5, 0).getTime() / 1000;
    expect(toLocalInput(seconds)).toBe('2031-05-07T09:05');
    expect(toLocalInput(seconds + 59)).toBe('2031-05-07T09:05');
    expect(fromLocalInput('2031-05-07T09:05')).toBe(seconds);
    expect(fromLocalInput('2031-05-07T09:05:30')).toBe(seconds + 30);
  });

  it.each(['', 'tomorrow', '2031-02-31T10:00', '2031-13-01T10:00', '2031-05-07'])(
    'ignores the unreadable date "%s"',
    (text) => expect(fromLocalInput(text)).toBeNull(),
  );
});
