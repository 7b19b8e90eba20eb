import { describe, expect, it } from 'vitest';
import type { HistoryEntry } from '../adapter/types';
import { createHistoryStore } from './history';

const entry = (id: number): HistoryEntry => ({
  id,
  createdAt: id,
  itemId: null,
  name: null,
  method: 'GET',
  url: `http://127.0.0.1/${id}`,
  status: 200,
  durationMs: 1,
  size: 1,
  error: null,
});

/** A back end whose list answers wait until the test lets them go. */
function fakeBackEnd(initial: number[]) {
  let rows = initial.map(entry);
  const pending: (() => void)[] = [];
  const calls: unknown[][] = [];
  const api = {
    historyList: (limit?: number | null, before?: number | null) => {
      calls.push(['list', limit, before]);
      const snapshot = rows.slice();
      return new Promise<HistoryEntry[]>((resolve) => pending.push(() => resolve(snapshot)));
    },
    historyDelete: async (id: number) => {
      calls.push(['delete', id]);
      rows = rows.filter((r) => r.id !== id);
    },
    historyClear: async () => {
      calls.push(['clear']);
      rows = [];
    },
  };
  const release = async () => {
    while (pending.length) pending.shift()!();
    await new Promise((r) => setTimeout(r, 0));
  };
  return { api, calls, release, add: (id: number) => rows.unshift(entry(id)) };
}

describe('history store', () => {
  it('lists a page of 1000, deletes one row, clears all', async () => {
    const back = fakeBackEnd([3, 2, 1]);
    const store = createHistoryStore(() => back.api);
    expect(store.getState().loaded).toBe(false);
    const loading = store.getState().load();
    await back.release();
    await loading;
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().entries.map((e) => e.id)).toEqual([3, 2, 1]);
    await store.getState().remove(2);
    expect(store.getState().entries.map((e) => e.id)).toEqual([3, 1]);
    await store.getState().clear();
    expect(store.getState().entries).toEqual([]);
    expect(back.calls).toEqual([['list', 1000, null], ['delete', 2], ['clear']]);
  });

  it('does not bring back a row deleted while a list was on its way, and still shows new sends', async () => {
    const back = fakeBackEnd([2, 1]);
    const store = createHistoryStore(() => back.api);
    const stale = store.getState().load();
    // A send lands and the user deletes 2; the first answer, still holding 2, comes after.
    back.add(3);
    await store.getState().remove(2);
    await back.release();
    await stale;
    await back.release();
    expect(store.getState().entries.map((e) => e.id)).toEqual([3, 1]);
  });

  it('keeps the list when deleting fails, and reports the failure to the caller', async () => {
    const back = fakeBackEnd([1]);
    back.api.historyDelete = async () => {
      throw 'database is locked';
    };
    const store = createHistoryStore(() => back.api);
    const loading = store.getState().load();
    await back.release();
    await loading;
    await expect(store.getState().remove(1)).rejects.toBe('database is locked');
    expect(store.getState().entries.map((e) => e.id)).toEqual([1]);
  });

  it('stops waiting when the list cannot be read, keeping what it had', async () => {
    const back = fakeBackEnd([1]);
    back.api.historyList = async () => {
      throw 'no database';
    };
    const store = createHistoryStore(() => back.api);
    await expect(store.getState().load()).rejects.toBe('no database');
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().entries).toEqual([]);
  });
});
