import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultCollection, defaultRequest } from '../logic/documents';
import { runCommand } from '../logic/commands';
import { cookieDomainOf, cycleTab, installCommandHandlers } from './commandHandlers';
import { INITIAL_TABS, tabsStore, type CollectionTab, type RequestTab, type Tab } from './tabs';
import { INITIAL_UI, uiStore } from './ui';

const acted: [string, string][] = [];
vi.mock('./tabActions', () => ({
  sendTab: (id: string) => void acted.push(['send', id]),
  saveTab: (id: string) => void acted.push(['save', id]),
  closeTab: (id: string) => void acted.push(['close', id]),
  copyTabAsCurl: (id: string) => void acted.push(['curl', id]),
}));
vi.mock('./tabLinks', () => ({ newRequestTab: () => 'new' }));
vi.mock('./treeOps', () => ({ createSample: () => {}, newCollection: () => {} }));

function request(id: string, url = ''): RequestTab {
  const doc = defaultRequest({ url });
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

function collection(id: string): CollectionTab {
  const data = defaultCollection();
  return {
    kind: 'collection',
    id,
    preview: false,
    name: id,
    savedName: id,
    draft: data,
    saved: data,
    collectionId: 'c1',
    panel: null,
  };
}

const show = (tabs: Tab[], activeId: string | null) =>
  tabsStore.setState({ ...INITIAL_TABS, tabs, activeId });

let remove: () => void;
beforeAll(() => {
  remove = installCommandHandlers();
});
afterAll(() => remove());
beforeEach(() => {
  acted.length = 0;
  uiStore.setState(INITIAL_UI);
});

describe('commands on the active tab', () => {
  it('send and copy_curl act only in a request tab; save and close_tab in any tab', () => {
    show([request('r'), collection('c')], 'c');
    for (const id of ['send', 'copy_curl', 'save', 'close_tab']) runCommand(id);
    tabsStore.getState().activate('r');
    for (const id of ['send', 'copy_curl', 'save', 'close_tab']) runCommand(id);
    expect(acted).toEqual([
      ['save', 'c'],
      ['close', 'c'],
      ['send', 'r'],
      ['curl', 'r'],
      ['save', 'r'],
      ['close', 'r'],
    ]);
  });

  it('does nothing without tabs', () => {
    show([], null);
    for (const id of ['send', 'copy_curl', 'save', 'close_tab', 'next_tab', 'prev_tab']) {
      runCommand(id);
    }
    expect([acted, tabsStore.getState().activeId]).toEqual([[], null]);
  });

  it('next_tab and prev_tab wrap around', () => {
    show([request('a'), request('b'), request('c')], 'c');
    const seen: (string | null)[] = [];
    for (const step of [1, 1, -1, -1, -1] as const) {
      cycleTab(step);
      seen.push(tabsStore.getState().activeId);
    }
    expect(seen).toEqual(['a', 'b', 'a', 'c', 'b']);
    runCommand('next_tab');
    expect(tabsStore.getState().activeId).toBe('c');
  });
});

describe('cookies', () => {
  const cases: [string, string | null][] = [
    ['https://api.example.test/v1?x=1', 'api.example.test'],
    ['HTTP://Shop.Local:8080/', 'shop.local'],
    ['http://127.0.0.1:5000/a', '127.0.0.1'],
    ['api.example.test/v1', null],
    ['{{base}}/users', null],
    ['ftp://files.test/', null],
    ['https://', null],
    ['', null],
  ];
  it.each(cases)('the domain of %j is %j', (url, domain) => {
    expect(cookieDomainOf(url)).toBe(domain);
  });

  it("opens the cookie manager on the active request tab's host, else on no domain", () => {
    show([request('r', 'https://api.example.test/x'), collection('c')], 'r');
    runCommand('cookies');
    const first = uiStore.getState().cookies;
    tabsStore.getState().activate('c');
    runCommand('cookies');
    expect([first, uiStore.getState().cookies]).toEqual([
      { domain: 'api.example.test' },
      { domain: null },
    ]);
  });
});
