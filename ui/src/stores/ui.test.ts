import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  closeMenu,
  confirm,
  createUiStore,
  dismissValue,
  guarded,
  openMenu,
  prompt,
  toast,
} from './ui';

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

  it('replaces an open confirmation; the first answers with its dismiss value', async () => {
    const ui = createUiStore();
    const cases = [
      {
        buttons: [
          { label: 'Delete', value: 'delete' },
          { label: 'Cancel', value: 'cancel' },
        ],
        dismissed: 'cancel',
      },
      {
        buttons: [
          { label: 'Keep', value: 'keep' },
          { label: 'Drop', value: 'drop' },
        ],
        dismissed: 'keep',
      },
    ];
    for (const c of cases) {
      const first = confirm({ title: 'One', buttons: c.buttons }, ui);
      const second = confirm({ title: 'Two', buttons: [{ label: 'Yes', value: 'yes' }] }, ui);
      expect(ui.getState().confirm?.title).toBe('Two');
      await expect(first).resolves.toBe(c.dismissed);
      ui.getState().confirm!.resolve('yes');
      await expect(second).resolves.toBe('yes');
      expect(ui.getState().confirm).toBeNull();
    }
  });

  it('settles a confirmation once: a late answer of a replaced one changes nothing', async () => {
    const ui = createUiStore();
    const first = confirm({ title: 'One', buttons: [{ label: 'OK', value: 'ok' }] }, ui);
    const stale = ui.getState().confirm!;
    const second = confirm({ title: 'Two', buttons: [{ label: 'Yes', value: 'yes' }] }, ui);
    stale.resolve('ok');
    await expect(first).resolves.toBe('ok');
    expect(ui.getState().confirm?.title).toBe('Two');
    ui.getState().confirm!.resolve('yes');
    await expect(second).resolves.toBe('yes');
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

    const replaced = prompt({ title: 'First', value: '' }, ui);
    const current = prompt({ title: 'Second', value: 'y' }, ui);
    await expect(replaced).resolves.toBeNull();
    ui.getState().prompt!.resolve('typed');
    await expect(current).resolves.toBe('typed');
  });

  it('turns a failed guarded action into one error notification with its text', async () => {
    const ui = createUiStore();
    const failures: [unknown, string][] = [
      ['Database is locked', 'Cannot save: Database is locked'],
      [new Error('disk full'), 'Cannot save: disk full'],
      [{ kind: 'timeout', message: 'Timed out' }, 'Cannot save: Timed out'],
      [42, 'Cannot save: 42'],
    ];
    for (const [error, text] of failures) {
      ui.getState().set({ toasts: [] });
      const result = await guarded(
        'Cannot save: {error}',
        () => Promise.reject(error),
        undefined,
        ui,
      );
      expect(result).toBeUndefined();
      expect(ui.getState().toasts.map((t) => [t.kind, t.text])).toEqual([['error', text]]);
    }
    await expect(guarded('Cannot save: {error}', async () => 7, undefined, ui)).resolves.toBe(7);
    expect(ui.getState().toasts).toHaveLength(1);
  });

  it('opens one menu at a pointer or under an element, replacing the open one', () => {
    const ui = createUiStore();
    let prevented = 0;
    const items = [{ label: 'Rename' }];
    openMenu({ clientX: 40, clientY: 50, preventDefault: () => prevented++ }, items, {}, ui);
    expect(ui.getState().menu).toMatchObject({ x: 40, y: 50, items });
    expect(prevented).toBe(1);
    const firstId = ui.getState().menu!.id;
    openMenu({ left: 10, bottom: 100 }, items, { minWidth: 200, align: 'right', x: 300 }, ui);
    expect(ui.getState().menu).toMatchObject({ x: 300, y: 104, minWidth: 200, align: 'right' });
    expect(ui.getState().menu!.id).not.toBe(firstId);
    openMenu({ left: 10, bottom: 100 }, items, {}, ui);
    expect(ui.getState().menu).toMatchObject({ x: 10, y: 104 });
    closeMenu(ui);
    expect(ui.getState().menu).toBeNull();
  });
});
