import { runCommand } from '../logic/commands';
import { isMacPlatform, keyMeaning } from '../logic/shortcuts';
import { tabsStore } from './tabs';
import { uiStore, type UiData } from './ui';

// The page's one keyboard listener for its commands. It listens on the window in the capture
// phase, so it sees a key before any editor or field does.

/** Whether a modal dialog is open; the palette and the context menu do not count. */
export function modalOpen(ui: UiData = uiStore.getState()): boolean {
  return (
    ui.confirm !== null ||
    ui.prompt !== null ||
    ui.importOpen ||
    ui.settingsOpen ||
    ui.cookies !== null ||
    ui.saveTabId !== null ||
    ui.defineVars !== null
  );
}

/** A key and the native menu item bound to it both arrive for one press; this long apart they are two. */
export const ECHO_WINDOW_MS = 500;

let lastKeyCommand: { id: string; at: number } | null = null;

/** Whether a key press ran (or held back) this command less than the echo window ago. */
export function keyRanRecently(id: string, now: number = Date.now()): boolean {
  return (
    lastKeyCommand !== null && lastKeyCommand.id === id && now - lastKeyCommand.at < ECHO_WINDOW_MS
  );
}

/** Forgets the last key command (for tests). */
export function forgetKeyCommand(): void {
  lastKeyCommand = null;
}

/** The parts of a keydown event the handler uses. */
export interface KeyEventLike {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  preventDefault(): void;
  stopPropagation(): void;
}

export function handleKeyDown(
  e: KeyEventLike,
  mac: boolean = isMacPlatform(),
  now: number = Date.now(),
): void {
  const meaning = keyMeaning(e, mac);
  if (meaning.kind === 'none') return;
  const ui = uiStore.getState();
  const modal = modalOpen(ui);
  if (meaning.kind === 'cycle') {
    if (modal) return;
    e.preventDefault();
    runCommand(meaning.command);
    return;
  }
  if (meaning.kind === 'tab') {
    if (modal) return;
    const { tabs } = tabsStore.getState();
    const tab = meaning.last ? tabs[tabs.length - 1] : tabs[meaning.index];
    if (!tab) return; // the key goes on to whatever else wants it
    e.preventDefault();
    tabsStore.getState().activate(tab.id);
    return;
  }
  const id = meaning.command;
  // A key the page lets pass reaches the native menu's item for it. Under a dialog the menu
  // handler decides about that item itself (the settings item stays usable).
  if (modal && id !== 'search') return;
  lastKeyCommand = { id, at: now };
  // Under the palette the key counts as run, so the menu item's echo is dropped too.
  if (ui.paletteOpen && id !== 'search') return;
  e.preventDefault();
  e.stopPropagation();
  runCommand(id);
}

function onKeyDown(e: KeyboardEvent): void {
  handleKeyDown(e);
}

/** Installs the listener; the returned function removes it. */
export function installKeyHandler(): () => void {
  window.addEventListener('keydown', onKeyDown, true);
  return () => window.removeEventListener('keydown', onKeyDown, true);
}
