import { isMacPlatform } from './shortcuts';

// Command ids the keyboard, the native menu, the palette and buttons share. Running a command
// looks its handler up in one table; the handlers live with the stores they act on, and the
// keys bound to them in shortcuts.ts.

export type CommandId =
  | 'send'
  | 'save'
  | 'close_tab'
  | 'new_request'
  | 'new_collection'
  | 'new_environment'
  | 'import'
  | 'search'
  | 'focus_url'
  | 'copy_curl'
  | 'toggle_sidebar'
  | 'toggle_layout'
  | 'settings'
  | 'cookies'
  | 'check_updates'
  | 'next_tab'
  | 'prev_tab';

type Handler = () => void | Promise<void>;
const handlers = new Map<string, Handler>();

/** Installs the action behind a command id; a later registration replaces an earlier one. */
export function registerCommand(id: CommandId, handler: Handler): () => void {
  handlers.set(id, handler);
  return () => {
    if (handlers.get(id) === handler) handlers.delete(id);
  };
}

/** Runs a command by id; an id nobody handles does nothing. */
export function runCommand(id: string): void {
  const handler = handlers.get(id);
  if (handler) void handler();
}

export function hasCommand(id: string): boolean {
  return handlers.has(id);
}

/** The main modifier on its own, as the palette's hint line shows it. */
export function modifierText(mac = isMacPlatform()): string {
  return mac ? '⌘' : 'Ctrl';
}
