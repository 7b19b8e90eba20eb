import { registerCommand, runCommand, type CommandId } from '../logic/commands';
import { settingsStore } from './settings';
import { newEnvironment } from './environmentOps';
import { newRequestTab } from './tabLinks';
import { closeTab, copyTabAsCurl, saveTab, sendTab } from './tabActions';
import { activeTab, tabsStore } from './tabs';
import { createSample, newCollection } from './treeOps';
import { uiStore } from './ui';
import { workspaceStore } from './workspace';

// The actions behind the command ids that the keyboard, the native menu, the palette and buttons
// reach. check_updates is installed by the update area.

const ui = () => uiStore.getState();

/** The host of a URL as typed, when it is an http or https URL that parses. */
export function cookieDomainOf(url: string): string | null {
  if (!/^https?:\/\//i.test(url)) return null;
  try {
    return new URL(url).hostname || null;
  } catch {
    return null;
  }
}

/** Activates the tab `step` places away from the active one, wrapping around. */
export function cycleTab(step: 1 | -1): void {
  const { tabs, activeId } = tabsStore.getState();
  if (tabs.length === 0) return;
  const at = tabs.findIndex((x) => x.id === activeId);
  const next = at < 0 ? 0 : (at + step + tabs.length) % tabs.length;
  tabsStore.getState().activate(tabs[next].id);
}

function withActiveRequest(action: (tabId: string) => unknown): () => void {
  return () => {
    const tab = activeTab();
    if (tab?.kind === 'request') void action(tab.id);
  };
}

function openCookies(): void {
  const tab = activeTab();
  const domain = tab?.kind === 'request' ? cookieDomainOf(tab.draft.url ?? '') : null;
  ui().set({ cookies: { domain } });
}

const DEFAULTS: [CommandId, () => void | Promise<void>][] = [
  ['new_request', () => void newRequestTab()],
  ['new_collection', () => newCollection()],
  ['new_environment', () => newEnvironment()],
  ['import', () => ui().set({ importOpen: true })],
  ['search', () => ui().set({ paletteOpen: !ui().paletteOpen })],
  ['settings', () => ui().set({ settingsOpen: true })],
  ['cookies', openCookies],
  ['send', withActiveRequest(sendTab)],
  ['copy_curl', withActiveRequest(copyTabAsCurl)],
  [
    'save',
    () => {
      const tab = activeTab();
      if (tab) void saveTab(tab.id);
    },
  ],
  [
    'close_tab',
    () => {
      const tab = activeTab();
      if (tab) void closeTab(tab.id);
    },
  ],
  ['next_tab', () => cycleTab(1)],
  ['prev_tab', () => cycleTab(-1)],
  ['focus_url', () => ui().set({ focusUrl: Date.now() })],
  [
    'toggle_sidebar',
    () =>
      settingsStore.getState().update({ sidebarHidden: !settingsStore.getState().sidebarHidden }),
  ],
  [
    'toggle_layout',
    () =>
      settingsStore
        .getState()
        .update({ layout: settingsStore.getState().layout === 'stack' ? 'side' : 'stack' }),
  ],
];

/** Installs the handlers above; each returns its own removal. */
export function installCommandHandlers(): () => void {
  const removals = DEFAULTS.map(([id, handler]) => registerCommand(id, handler));
  return () => removals.forEach((remove) => remove());
}

/** Whether the page currently shows the dark palette. */
export function pageIsDark(): boolean {
  return document.documentElement.getAttribute('data-theme') === 'dark';
}

/** Runs one of the palette's command entries. */
export function runPaletteCommand(id: string): void {
  if (id === 'theme') {
    settingsStore.getState().update({ theme: pageIsDark() ? 'light' : 'dark' });
  } else if (id === 'sample') {
    void createSample();
  } else if (id === 'updates') {
    runCommand('check_updates');
  } else if (id === 'env:none') {
    workspaceStore.getState().setActiveEnv(null);
  } else if (id.startsWith('env:')) {
    workspaceStore.getState().setActiveEnv(id.slice(4));
  } else {
    runCommand(id);
  }
}
