import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSettingsStore, DEFAULT_SETTINGS, SETTINGS_KEYS } from './settings';
import { resolveTheme } from './theme';

function fakeBackEnd(stored: string | null, fail: 'kv' | 'app' | null = null, writesArrive = true) {
  const writes: [string, string][] = [];
  const leaveWrites: [string, string][] = [];
  const adapter = {
    kvGet: async () => {
      if (fail === 'kv') throw 'Database lock is poisoned';
      return stored;
    },
    kvSet: (key: string, value: string) => {
      writes.push([key, value]);
      // A write begun as the page is hidden may never be answered: the page goes first.
      return writesArrive ? Promise.resolve() : new Promise<void>(() => {});
    },
    kvSetOnLeave: (key: string, value: string) => {
      leaveWrites.push([key, value]);
      return true;
    },
    appInfo: async () => {
      if (fail === 'app') throw 'boom';
      return { version: '0.1.3', dataDir: '/data', userAgent: 'Quenderby/0.1.3' };
    },
  };
  const themes: string[] = [];
  const storage = { setItem: (k: string, v: string) => themes.push(`${k}=${v}`) };
  const store = createSettingsStore({ adapter: () => adapter, storage: () => storage });
  return { store, writes, leaveWrites, themes };
}

describe('settings store', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('lays stored settings over the defaults and takes the user agent from app_info', async () => {
    const { store } = fakeBackEnd('{"language":"ru","sidebarWidth":300,"extra":1}');
    await store.getState().load();
    const s = store.getState();
    expect(s).toMatchObject({ ...DEFAULT_SETTINGS, language: 'ru', sidebarWidth: 300, extra: 1 });
    expect(s.loaded).toBe(true);
    expect(s.userAgent).toBe('Quenderby/0.1.3');
    expect(s.appInfo?.dataDir).toBe('/data');
  });

  // The user agent comes from app_info only when both calls answered.
  it.each([
    ['no stored value', null, null, 'Quenderby/0.1.3'],
    ['text that is not JSON', '{oops', null, 'Quenderby/0.1.3'],
    ['a JSON array', '[1,2]', null, 'Quenderby/0.1.3'],
    ['a failing kv_get', '{"language":"ru"}', 'kv' as const, 'Quenderby/0.1.0'],
    ['a failing app_info', '{"language":"ru"}', 'app' as const, 'Quenderby/0.1.0'],
  ])('keeps the defaults with %s, and still ends loading', async (_, stored, fail, userAgent) => {
    const { store } = fakeBackEnd(stored, fail);
    await store.getState().load();
    const s = store.getState();
    expect(s.loaded).toBe(true);
    expect(s.language).toBe('en');
    expect(s.userAgent).toBe(userAgent);
  });

  it.each([
    [{ sidebarWidth: 100 }, { sidebarWidth: 220 }],
    [{ sidebarWidth: 900 }, { sidebarWidth: 520 }],
    [{ sidebarWidth: 300.6 }, { sidebarWidth: 301 }],
    [{ sidebarWidth: 'wide' }, { sidebarWidth: 290 }],
    [{ splitRatio: 0.01 }, { splitRatio: 0.15 }],
    [{ splitRatio: 0.99 }, { splitRatio: 0.85 }],
    [{ splitRatio: 0.5 }, { splitRatio: 0.5 }],
  ])('keeps sizes in range, stored or changed: %j', async (given, kept) => {
    const { store, writes } = fakeBackEnd(JSON.stringify(given));
    await store.getState().load();
    expect(store.getState()).toMatchObject(kept);
    store.getState().update(given as never);
    expect(store.getState()).toMatchObject(kept);
    await vi.runAllTimersAsync();
    expect(JSON.parse(writes[0][1])).toMatchObject(kept);
  });

  it('writes once for a burst of changes, with exactly the persisted keys', async () => {
    const { store, writes } = fakeBackEnd('{"extra":true}');
    await store.getState().load();
    store.getState().update({ layout: 'side' });
    vi.advanceTimersByTime(200);
    store.getState().update({ wrapResponse: true });
    store.getState().update({ timeoutMs: 5000 });
    vi.advanceTimersByTime(299);
    expect(writes).toEqual([]);
    vi.advanceTimersByTime(1);
    await vi.runAllTimersAsync();
    expect(writes).toHaveLength(1);
    const [key, value] = writes[0];
    expect(key).toBe('settings');
    const written = JSON.parse(value);
    expect(Object.keys(written)).toEqual(SETTINGS_KEYS);
    expect(written).toMatchObject({ layout: 'side', wrapResponse: true, timeoutMs: 5000 });
    expect(store.getState()).toMatchObject({ extra: true });
  });

  it('remembers a theme change for the next first paint at once', async () => {
    const { store, themes, writes } = fakeBackEnd(null);
    await store.getState().load();
    store.getState().update({ theme: 'dark' });
    store.getState().update({ language: 'ru' });
    expect(themes).toEqual(['qd-theme="dark"']);
    await store.getState().flush();
    expect(writes).toHaveLength(1);
    await vi.runAllTimersAsync();
    expect(writes).toHaveLength(1);
  });

  it.each([
    ['nothing changed since the load', false, async () => {}, false],
    ['a change still waiting for its timer', true, async () => {}, true],
    ['a change stored before the page went', true, (f: () => Promise<void>) => f(), false],
    [
      'a change whose write was begun and never answered',
      true,
      (f: () => Promise<void>) => void f(),
      true,
    ],
  ])(
    'hands the settings over as the page goes only when not known stored: %s',
    async (_, change, flush, handed) => {
      const { store, leaveWrites } = fakeBackEnd('{"layout":"side"}', null, !handed);
      await store.getState().load();
      if (change) store.getState().update({ splitRatio: 0.3 });
      await flush(() => store.getState().flush(true));
      store.getState().writeOnLeave();
      expect(leaveWrites.length).toBe(handed ? 1 : 0);
      if (handed) {
        expect(leaveWrites[0][0]).toBe('settings');
        expect(JSON.parse(leaveWrites[0][1])).toMatchObject({ layout: 'side', splitRatio: 0.3 });
        // Handed over once: a second leave has nothing new to send.
        store.getState().writeOnLeave();
        expect(leaveWrites).toHaveLength(1);
      }
    },
  );

  it('hands nothing over before the first load', () => {
    const { store, leaveWrites } = fakeBackEnd(null);
    store.getState().update({ layout: 'side' });
    store.getState().writeOnLeave();
    expect(leaveWrites).toEqual([]);
  });

  it('does not flush before the first load', async () => {
    const { store, writes } = fakeBackEnd(null);
    await store.getState().flush();
    expect(writes).toEqual([]);
  });
});

describe('theme rule', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
    [undefined, true, 'dark'],
    [42, false, 'light'],
  ])('%s with a dark system %s gives %s', (setting, systemDark, expected) => {
    expect(resolveTheme(setting, systemDark)).toBe(expected);
  });
});
