import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultRequest } from '../logic/documents';
import { registerCommand } from '../logic/commands';
import { forgetKeyCommand, handleKeyDown, modalOpen } from './keyHandler';
import { handleMenu } from './menuHandler';
import { INITIAL_TABS, tabsStore, type RequestTab } from './tabs';
import { INITIAL_UI, uiStore, type UiData } from './ui';

function tab(id: string): RequestTab {
  const doc = defaultRequest();
  return {
    kind: 'request',
    id,
    preview: false,
    name: id,
    savedName: id,
    draft: doc,
    saved: doc,
    itemId: null,
    collectionId: null,
    parentId: null,
    loading: false,
    panel: null,
    responsePanel: null,
    lastExecId: null,
    lastHistoryId: null,
  };
}

function key(code: string, mods = 'ctrl') {
  return {
    code,
    ctrlKey: mods.includes('ctrl'),
    metaKey: mods.includes('meta'),
    shiftKey: mods.includes('shift'),
    altKey: mods.includes('alt'),
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  };
}

const ran: string[] = [];
const removals: (() => void)[] = [];
const IDS = ['save', 'search', 'new_request', 'close_tab', 'next_tab', 'prev_tab', 'settings'];

beforeEach(() => {
  ran.length = 0;
  forgetKeyCommand();
  uiStore.setState(INITIAL_UI);
  tabsStore.setState({ ...INITIAL_TABS, tabs: [tab('a'), tab('b'), tab('c')], activeId: 'a' });
  for (const id of IDS) removals.push(registerCommand(id as never, () => void ran.push(id)));
});

afterEach(() => {
  removals.splice(0).forEach((remove) => remove());
});

describe('the keyboard handler', () => {
  it('runs a shortcut once, stopping the key there', () => {
    const e = key('KeyS');
    handleKeyDown(e, false, 1000);
    expect(ran).toEqual(['save']);
    expect([e.preventDefault.mock.calls.length, e.stopPropagation.mock.calls.length]).toEqual([
      1, 1,
    ]);
  });

  it('uses Command as Mod on a Mac and Control elsewhere', () => {
    handleKeyDown(key('KeyS', 'ctrl'), true, 1000);
    handleKeyDown(key('KeyS', 'meta'), false, 1000);
    expect(ran).toEqual([]);
    handleKeyDown(key('KeyS', 'meta'), true, 1000);
    expect(ran).toEqual(['save']);
  });

  it('Mod+9 goes to the last tab; a digit past the tabs does nothing and lets the key through', () => {
    const nine = key('Digit9');
    handleKeyDown(nine, false);
    expect(tabsStore.getState().activeId).toBe('c');
    expect(nine.preventDefault).toHaveBeenCalled();
    const two = key('Digit2');
    handleKeyDown(two, false);
    expect(tabsStore.getState().activeId).toBe('b');
    const five = key('Digit5');
    handleKeyDown(five, false);
    expect(tabsStore.getState().activeId).toBe('b');
    expect(five.preventDefault).not.toHaveBeenCalled();
    expect(ran).toEqual([]);
  });

  it('Control+Tab runs next_tab, with Shift prev_tab', () => {
    const e = key('Tab');
    handleKeyDown(e, true);
    handleKeyDown(key('Tab', 'ctrl shift'), false);
    expect(ran).toEqual(['next_tab', 'prev_tab']);
    expect(e.preventDefault).toHaveBeenCalled();
  });

  it('with the palette open only search runs', () => {
    uiStore.getState().set({ paletteOpen: true });
    const newTab = key('KeyT');
    handleKeyDown(newTab, false);
    expect(ran).toEqual([]);
    expect(newTab.preventDefault).not.toHaveBeenCalled();
    // Tab switching is not held back by the palette, only by dialogs.
    handleKeyDown(key('Digit3'), false);
    expect(tabsStore.getState().activeId).toBe('c');
    handleKeyDown(key('KeyK'), false);
    expect(ran).toEqual(['search']);
  });

  it('with a dialog open only search runs, and tab keys do nothing', () => {
    uiStore.getState().set({ settingsOpen: true });
    const events = [key('KeyW'), key('Digit3'), key('Tab'), key('KeyS'), key('Comma')];
    for (const e of events) handleKeyDown(e, false);
    expect(ran).toEqual([]);
    expect(tabsStore.getState().activeId).toBe('a');
    expect(events.filter((e) => e.preventDefault.mock.calls.length > 0)).toEqual([]);
    handleKeyDown(key('KeyP'), false);
    expect(ran).toEqual(['search']);
  });

  it('counts every dialog as modal, but not the palette or a context menu', () => {
    const modal: Partial<UiData>[] = [
      { confirm: { title: 'x', buttons: [], resolve: () => {} } },
      { prompt: { title: 'x', value: '', resolve: () => {} } },
      { importOpen: true },
      { settingsOpen: true },
      { cookies: { domain: null } },
      { saveTabId: 'a' },
      { defineVars: { names: [], collectionId: null, source: 'x' } },
    ];
    expect(modal.map((patch) => modalOpen({ ...INITIAL_UI, ...patch }))).toEqual(
      modal.map(() => true),
    );
    const quiet: Partial<UiData>[] = [
      {},
      { paletteOpen: true },
      { menu: { id: 1, x: 0, y: 0, items: [] } },
      { dropActive: true },
    ];
    expect(quiet.map((patch) => modalOpen({ ...INITIAL_UI, ...patch }))).toEqual(
      quiet.map(() => false),
    );
  });
});

describe('the menu handler', () => {
  it('drops the menu item that echoes a key press within 500 ms', () => {
    handleKeyDown(key('KeyS'), false, 10_000);
    handleMenu('save', 10_499);
    expect(ran).toEqual(['save']);
    handleMenu('save', 10_500);
    expect(ran).toEqual(['save', 'save']);
  });

  it('runs an item chosen without a key press, and other ids right after a key', () => {
    handleMenu('save', 5_000);
    handleKeyDown(key('KeyS'), false, 6_000);
    handleMenu('new_request', 6_010);
    expect(ran).toEqual(['save', 'save', 'new_request']);
  });

  it('drops the echo of a key the palette held back', () => {
    uiStore.getState().set({ paletteOpen: true });
    handleKeyDown(key('KeyT'), false, 1_000);
    handleMenu('new_request', 1_050);
    expect(ran).toEqual([]);
    // Chosen with the mouse later, it runs: the palette is no dialog.
    handleMenu('new_request', 3_000);
    expect(ran).toEqual(['new_request']);
  });

  it('with a dialog open, the settings key held back by the page still opens the settings', () => {
    uiStore.getState().set({ cookies: { domain: null } });
    const comma = key('Comma');
    handleKeyDown(comma, false, 1_000);
    expect([ran, comma.preventDefault.mock.calls.length]).toEqual([[], 0]);
    handleMenu('settings', 1_010);
    expect(ran).toEqual(['settings']);
  });

  it('with a dialog open runs only settings', () => {
    uiStore.getState().set({ cookies: { domain: null } });
    handleMenu('close_tab', 1_000);
    handleMenu('search', 1_000);
    handleMenu('settings', 1_000);
    expect(ran).toEqual(['settings']);
  });
});
