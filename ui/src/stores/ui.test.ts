import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { confirm, createUiStore, dismissValue, prompt, toast } from './ui';

describe('ui conventions', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps the four newest notifications, each leaving after its own duration', () => {
    const ui = createUiStore();
    for (let i = 1; i <= 6; i++) toast(`n${i}`, i === 6 ? 'error' : 'info', undefined, ui);
    expect(ui.getState().toasts.map((t) => t.text)).toEqual(['n3', 'n4', 'n5', 'n6']);
    vi.advanceTimersByTime(3200);
    expect(ui.getState().toasts.map((t) => t.text)).toEqual(['n6']);
    vi.advanceTimersByTime(2800);
    expect(ui.getState().toasts).toEqual([]);
  });

  it('replaces an open confirmation; the first one never settles', async () => {
    const ui = createUiStore();
    let firstSettled = false;
    confirm({ title: 'One', buttons: [{ label: 'OK', value: 'ok' }] }, ui).then(
      () => (firstSettled = true),
    );
    const second = confirm({ title: 'Two', buttons: [{ label: 'Yes', value: 'yes' }] }, ui);
    expect(ui.getState().confirm?.title).toBe('Two');
    ui.getState().confirm!.resolve('yes');
    await expect(second).resolves.toBe('yes');
    expect(ui.getState().confirm).toBeNull();
    expect(firstSettled).toBe(false);
  });

  it('answers a dismissed confirmation with cancel, else the first button', () => {
    const cancel = { label: 'Cancel', value: 'cancel' };
    const del = { label: 'Delete', value: 'delete', kind: 'danger' as const };
    expect(dismissValue([del, cancel])).toBe('cancel');
    expect(dismissValue([del])).toBe('delete');
    expect(dismissValue([])).toBe('cancel');
  });

  it('resolves a prompt with the text or null', async () => {
    const ui = createUiStore();
    const asked = prompt({ title: 'Name', value: 'x' }, ui);
    ui.getState().prompt!.resolve(null);
    await expect(asked).resolves.toBeNull();
    expect(ui.getState().prompt).toBeNull();
  });
});
