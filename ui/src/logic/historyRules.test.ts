import { describe, expect, it } from 'vitest';
import type { HistoryEntry } from '../adapter/types';
import { entryTitle, filterHistory, historyRows, rowHeight } from './historyRules';

let next = 100;
const entry = (over: Partial<HistoryEntry>): HistoryEntry => ({
  id: next--,
  createdAt: 0,
  itemId: null,
  name: null,
  method: 'GET',
  url: 'http://127.0.0.1:8080/echo',
  status: 200,
  durationMs: 12,
  size: 10,
  error: null,
  ...over,
});

describe('history filter', () => {
  const list = [
    entry({ method: 'POST', url: 'https://api.test/users', status: 201, name: 'Create user' }),
    entry({ method: 'GET', url: 'https://api.test/orders', status: 404 }),
    entry({ method: 'DELETE', url: 'https://cdn.test/x', status: null, error: 'refused' }),
  ];
  it.each([
    ['', [0, 1, 2]],
    ['   ', [0, 1, 2]],
    ['post', [0]],
    ['404', [1]],
    ['  API.TEST ', [0, 1]],
    ['create user', [0]],
    // Method, URL, name and status are joined by single spaces, a missing name counting as
    // empty, so a phrase may cross them.
    ['get https://api.test/orders  404', [1]],
    ['get https://api.test/orders 404', []],
    ['users create', [0]],
    ['null', []],
    ['refused', []],
  ])('"%s" keeps %j', (filter, kept) => {
    expect(filterHistory(list, filter)).toEqual(kept.map((i) => list[i]));
  });
});

describe('history rows', () => {
  it('puts a day heading before each entry whose day differs from the one above', () => {
    const days: Record<number, string> = { 3: 'Today', 2: 'Today', 1: 'Yesterday', 0: 'Mon 1 Jan' };
    const list = [3, 2, 1, 0].map((day) => entry({ createdAt: day }));
    const rows = historyRows(list, (ms) => days[ms]);
    expect(rows.map((r) => (r.kind === 'day' ? r.label : r.entry.createdAt))).toEqual([
      'Today',
      3,
      2,
      'Yesterday',
      1,
      'Mon 1 Jan',
      0,
    ]);
    expect(new Set(rows.map((r) => r.key)).size).toBe(rows.length);
    expect(rows.map(rowHeight)).toEqual([28, 44, 44, 28, 44, 28, 44]);
    expect(historyRows([], () => 'Today')).toEqual([]);
  });

  it('titles an entry by its name, else by its URL without the scheme', () => {
    expect(entryTitle({ name: 'List users', url: 'https://a.test/u' })).toBe('List users');
    expect(entryTitle({ name: null, url: 'HTTPS://a.test/u?q=1' })).toBe('a.test/u?q=1');
    expect(entryTitle({ name: '', url: 'a.test/u' })).toBe('a.test/u');
  });
});
