import { registerCommand, runCommand, type CommandId } from '../logic/commands';
import { settingsStore } from './settings';
import { newEnvironment } from './environmentOps';
import { newRequestTab } from './tabLinks';
import { createSample, newCollection } from './treeOps';
import { uiStore } from './ui';
import { workspaceStore } from './workspace';

// The actions behind the command ids that the sidebar and the palette reach. Commands that act
// on tabs (send, save, close_tab, copy_curl, next_tab, prev_tab) and check_updates are installed
// by the areas that own them.

const ui = () => uiStore.getState();

const DEFAULTS: [CommandId, () => void | Promise<void>][] = [
  ['new_request', () => void newRequestTab()],
  ['new_collection', () => newCollection()],
  ['new_environment', () => newEnvironment()],
  ['import', () => ui().set({ importOpen: true })],
  ['search', () => ui().set({ paletteOpen: !ui().paletteOpen })],
  ['settings', () => ui().set({ settingsOpen: true })],
  ['cookies', () => ui().set({ cookies: { domain: null } })],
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
