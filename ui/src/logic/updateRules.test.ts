import { describe, expect, it } from 'vitest';
import type { UpdateStatus } from '../adapter/types';
import {
  applyStatus,
  canCheckNow,
  manualCheckGate,
  statusText,
  updateButtonTitle,
  updatedNotice,
  updatedToValue,
} from './updateRules';

const idle: UpdateStatus = { state: 'idle' };
const checking: UpdateStatus = { state: 'checking' };
const down = (percent: number | null): UpdateStatus => ({
  state: 'downloading',
  version: '0.2.0',
  percent,
});
const ready: UpdateStatus = { state: 'ready', version: '0.2.0', notes: 'Faster' };

describe('applying a status', () => {
  it.each([
    [checking, { state: 'upToDate', checkedAt: 5 }, 'Quenderby is up to date', 'success', true],
    [checking, down(0), 'Downloading Quenderby {version}…', 'info', false],
    [down(0), down(40), null, null, false],
    [down(95), ready, 'Quenderby {version} is ready: click “Update” to restart', 'success', true],
    [
      checking,
      { state: 'error', message: 'no net' },
      'Cannot check for updates: {error}',
      'error',
      true,
    ],
    [idle, checking, null, null, false],
  ] as [UpdateStatus, UpdateStatus, string | null, string | null, boolean][])(
    'during a manual check %j → %j',
    (previous, next, key, kind, endManual) => {
      const applied = applyStatus(previous, next, true);
      expect(applied.notice?.key ?? null).toBe(key);
      expect(applied.notice?.kind ?? null).toBe(kind);
      expect(applied.endManual).toBe(endManual);
    },
  );

  it('says nothing about automatic checks', () => {
    for (const next of [ready, down(0), { state: 'error', message: 'x' } as UpdateStatus]) {
      expect(applyStatus(checking, next, false)).toEqual({ notice: null, endManual: false });
    }
  });

  it('fills the placeholders of the notices', () => {
    expect(applyStatus(checking, down(0), true).notice?.params).toEqual({ version: '0.2.0' });
    expect(
      applyStatus(checking, { state: 'error', message: 'no net' }, true).notice?.params,
    ).toEqual({
      error: 'no net',
    });
  });
});

describe('manual checks and the Check now button', () => {
  it('refuses when updates are off or one is ready, and goes ahead otherwise', () => {
    expect(manualCheckGate({ state: 'disabled' })?.key).toBe(
      'Updates are off in development builds',
    );
    expect(manualCheckGate(ready)).toMatchObject({
      key: 'Quenderby {version} is ready: click “Update” to restart',
      params: { version: '0.2.0' },
    });
    for (const s of [
      idle,
      { state: 'upToDate', checkedAt: 1 },
      { state: 'error', message: 'e' },
    ] as UpdateStatus[]) {
      expect(manualCheckGate(s)).toBeNull();
    }
  });

  it.each([
    [{ state: 'disabled' }, false],
    [checking, false],
    [down(10), false],
    [idle, true],
    [ready, true],
    [{ state: 'error', message: 'e' }, true],
    [{ state: 'upToDate', checkedAt: 0 }, true],
  ] as [UpdateStatus, boolean][])('%j can be checked: %s', (status, can) => {
    expect(canCheckNow(status)).toBe(can);
  });
});

describe('status text', () => {
  const time = (ms: number) => `at${ms}`;
  it.each([
    [{ state: 'disabled' }, 'Off in development builds', undefined],
    [idle, 'Not checked yet', undefined],
    [checking, 'Checking…', undefined],
    [{ state: 'upToDate', checkedAt: 77 }, 'Up to date, checked at {time}', { time: 'at77' }],
    [down(null), 'Downloading {version}…', { version: '0.2.0' }],
    [down(0), 'Downloading {version} · {percent}%…', { version: '0.2.0', percent: 0 }],
    [ready, 'Version {version} is ready to install', { version: '0.2.0' }],
    [{ state: 'error', message: 'boom' }, 'Error: {error}', { error: 'boom' }],
  ] as [UpdateStatus, string, object | undefined][])('%j', (status, key, params) => {
    const text = statusText(status, time);
    expect(text.key).toBe(key);
    expect(text.params).toEqual(params);
  });
});

describe('the updated-to note', () => {
  it('is written only for a ready update', () => {
    expect(JSON.parse(updatedToValue(ready)!)).toEqual({ version: '0.2.0', notes: 'Faster' });
    expect(updatedToValue(down(50))).toBeNull();
  });

  it.each([
    ['{"version":"0.2.0","notes":"Faster"}', '0.2.0', 'Quenderby is updated to {version}. {notes}'],
    ['{"version":"0.2.0","notes":null}', '0.2.0', 'Quenderby is updated to {version}'],
    ['{"version":"0.2.0","notes":"   "}', '0.2.0', 'Quenderby is updated to {version}'],
    ['{"version":"0.2.0","notes":"Faster"}', '0.1.3', null],
    ['', '0.2.0', null],
    ['not json', '0.2.0', null],
    ['"0.2.0"', '0.2.0', null],
  ])('%s while running %s', (stored, running, key) => {
    const notice = updatedNotice(stored, running);
    expect(notice?.key ?? null).toBe(key);
    if (notice) {
      expect(notice.durationMs).toBe(12_000);
      expect(notice.kind).toBe('success');
      expect(notice.params?.version).toBe('0.2.0');
    }
  });
});

describe('the Update button tooltip', () => {
  const tr = (key: string, p?: Record<string, string | number>) =>
    key.replace('{version}', String(p?.version));
  it('adds the notes after an empty line', () => {
    expect(updateButtonTitle(ready, tr)).toBe(
      'Quenderby 0.2.0 is downloaded. Click to restart and update.\n\nFaster',
    );
    expect(updateButtonTitle({ ...ready, notes: null } as UpdateStatus, tr)).toBe(
      'Quenderby 0.2.0 is downloaded. Click to restart and update.',
    );
    expect(updateButtonTitle(idle, tr)).toBeNull();
  });
});
