import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateStatus } from '../adapter/types';
import type { Notice } from '../logic/updateRules';
import { createUpdateStore, runUpdateService, type UpdateDeps } from './update';

/** A back end whose update calls are recorded; `emit` plays the "update-status" event. */
function fakeBackEnd(start: UpdateStatus, opts: { stored?: string | null; version?: string } = {}) {
  const calls: string[] = [];
  const kv = new Map<string, string>();
  if (opts.stored !== undefined && opts.stored !== null) kv.set('updated-to', opts.stored);
  let listener: ((s: UpdateStatus) => void) | null = null;
  let checkAnswer: () => Promise<UpdateStatus> = async () => ({ state: 'upToDate', checkedAt: 1 });
  const api = {
    updateStatus: async () => (calls.push('status'), start),
    updateCheck: () => (calls.push('check'), checkAnswer()),
    updateInstall: async () => void calls.push('install'),
    onUpdateStatus: (cb: (s: UpdateStatus) => void) => {
      listener = cb;
      return () => (listener = null);
    },
    kvGet: async (key: string) => kv.get(key) ?? null,
    kvSet: async (key: string, value: string) => (
      calls.push(`kv ${key}=${value}`),
      void kv.set(key, value)
    ),
    appInfo: async () => ({ version: opts.version ?? '0.1.3', dataDir: '/d', userAgent: 'UA' }),
  };
  return {
    api,
    calls,
    kv,
    emit: (s: UpdateStatus) => listener?.(s),
    listening: () => listener !== null,
    answerChecks: (answer: () => Promise<UpdateStatus>) => (checkAnswer = answer),
  };
}

function setup(
  start: UpdateStatus,
  opts: { stored?: string | null; version?: string; auto?: boolean } = {},
) {
  const backEnd = fakeBackEnd(start, opts);
  const notices: Notice[] = [];
  let auto = opts.auto ?? true;
  const deps: UpdateDeps = {
    api: () => backEnd.api as never,
    notify: (n) => notices.push(n),
    flush: async () => void backEnd.calls.push('flush'),
    autoUpdate: () => auto,
  };
  const store = createUpdateStore(deps);
  return { store, deps, backEnd, notices, setAuto: (v: boolean) => (auto = v) };
}

const checks = (calls: string[]) => calls.filter((c) => c === 'check').length;

describe('update service timers', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('checks 8 s after start, then every 4 hours from the start', async () => {
    const { store, deps, backEnd } = setup({ state: 'idle' });
    const stop = await runUpdateService(store, deps);
    await vi.advanceTimersByTimeAsync(7999);
    expect(checks(backEnd.calls)).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks(backEnd.calls)).toBe(1);
    await vi.advanceTimersByTimeAsync(14_400_000 - 8000 - 1);
    expect(checks(backEnd.calls)).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks(backEnd.calls)).toBe(2);
    await vi.advanceTimersByTimeAsync(14_400_000);
    expect(checks(backEnd.calls)).toBe(3);
    stop();
    await vi.advanceTimersByTimeAsync(14_400_000 * 3);
    expect(checks(backEnd.calls)).toBe(3);
  });

  it('with automatic checks off runs no check but follows the status', async () => {
    const { store, deps, backEnd, notices, setAuto } = setup({ state: 'idle' }, { auto: false });
    await runUpdateService(store, deps);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(backEnd.calls).toEqual(['status']);
    backEnd.emit({ state: 'ready', version: '0.2.0', notes: null });
    expect(store.getState().status).toEqual({ state: 'ready', version: '0.2.0', notes: null });
    expect(notices).toEqual([]);
    // The setting is read at each tick, so turning it on later takes effect.
    setAuto(true);
    await vi.advanceTimersByTimeAsync(14_400_000);
    expect(checks(backEnd.calls)).toBe(1);
  });

  it('stops at a disabled status: no timers, and a manual check only explains', async () => {
    const { store, deps, backEnd, notices } = setup({ state: 'disabled' });
    await runUpdateService(store, deps);
    await vi.advanceTimersByTimeAsync(14_400_000 * 2);
    expect(checks(backEnd.calls)).toBe(0);
    await store.getState().check(true);
    expect(checks(backEnd.calls)).toBe(0);
    expect(notices.map((n) => n.key)).toEqual(['Updates are off in development builds']);
  });
});

describe('the updated-to note at start', () => {
  it.each([
    [
      '{"version":"0.2.0","notes":"Faster"}',
      '0.2.0',
      ['Quenderby is updated to {version}. {notes}'],
    ],
    ['{"version":"0.2.0","notes":"Faster"}', '0.1.3', []],
    ['garbage', '0.2.0', []],
  ])('%s while running %s', async (stored, version, keys) => {
    const { store, deps, backEnd, notices } = setup({ state: 'disabled' }, { stored, version });
    await runUpdateService(store, deps);
    expect(notices.map((n) => n.key)).toEqual(keys);
    // Cleared either way, so it is told at most once.
    expect(backEnd.kv.get('updated-to')).toBe('');
  });

  it('writes nothing when no note is stored', async () => {
    const { store, deps, backEnd } = setup({ state: 'disabled' }, { stored: null });
    await runUpdateService(store, deps);
    expect(backEnd.calls.filter((c) => c.startsWith('kv'))).toEqual([]);
  });
});

describe('manual checks', () => {
  it('tell each step once and end at the outcome', async () => {
    const { store, backEnd, notices } = setup({ state: 'idle' });
    let finish: (s: UpdateStatus) => void = () => {};
    backEnd.answerChecks(() => new Promise((resolve) => (finish = resolve)));
    store.getState().apply({ state: 'idle' });
    const running = store.getState().check(true);
    expect(store.getState().manual).toBe(true);
    // Events may arrive before the check's own answer.
    store.getState().apply({ state: 'checking' });
    store.getState().apply({ state: 'downloading', version: '0.2.0', percent: 0 });
    store.getState().apply({ state: 'downloading', version: '0.2.0', percent: 50 });
    finish({ state: 'downloading', version: '0.2.0', percent: 0 });
    await running;
    expect(store.getState().manual).toBe(true);
    store.getState().apply({ state: 'ready', version: '0.2.0', notes: null });
    expect(store.getState().manual).toBe(false);
    expect(notices.map((n) => n.key)).toEqual([
      'Downloading Quenderby {version}…',
      'Quenderby {version} is ready: click “Update” to restart',
    ]);
    // Once ready, another manual check only repeats the ready notice.
    await store.getState().check(true);
    expect(checks(backEnd.calls)).toBe(1);
    expect(notices.at(-1)?.key).toBe('Quenderby {version} is ready: click “Update” to restart');
  });

  it('turn a failing call into the error status and notify it', async () => {
    const { store, backEnd, notices } = setup({ state: 'idle' });
    backEnd.answerChecks(() => Promise.reject('offline'));
    await store.getState().check(true);
    expect(store.getState().status).toEqual({ state: 'error', message: 'offline' });
    expect(store.getState().manual).toBe(false);
    expect(notices).toMatchObject([
      { key: 'Cannot check for updates: {error}', params: { error: 'offline' } },
    ]);
  });

  it('an automatic check that fails stays silent', async () => {
    const { store, backEnd, notices } = setup({ state: 'idle' });
    backEnd.answerChecks(() => Promise.reject('offline'));
    await store.getState().check(false);
    expect(store.getState().status.state).toBe('error');
    expect(notices).toEqual([]);
  });
});

describe('installing', () => {
  it('remembers the version, flushes, then installs', async () => {
    const { store, backEnd } = setup({ state: 'idle' });
    store.getState().apply({ state: 'ready', version: '0.2.0', notes: 'N' });
    await store.getState().install();
    expect(backEnd.calls).toEqual([
      'kv updated-to={"version":"0.2.0","notes":"N"}',
      'flush',
      'install',
    ]);
  });

  it('notifies a failed install', async () => {
    const { store, backEnd, notices } = setup({ state: 'idle' });
    backEnd.api.updateInstall = async () => Promise.reject('No update has been downloaded yet');
    store.getState().apply({ state: 'ready', version: '0.2.0', notes: null });
    await store.getState().install();
    expect(notices).toMatchObject([
      {
        key: 'Cannot install the update: {error}',
        params: { error: 'No update has been downloaded yet' },
        kind: 'error',
      },
    ]);
  });
});
