// Command ids the keyboard, the native menu, the palette and buttons share, their shortcuts and
// how a shortcut is written for the user. Running a command looks its handler up in one table;
// the handlers themselves live with the stores they act on.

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

export interface Shortcut {
  /** Physical key code, as `KeyboardEvent.code` reports it. */
  code: string;
  shift?: boolean;
  alt?: boolean;
  command: CommandId;
}

/** Every shortcut takes the platform's main modifier; the first match of a key wins. */
export const SHORTCUTS: readonly Shortcut[] = [
  { code: 'Enter', command: 'send' },
  { code: 'KeyS', command: 'save' },
  { code: 'KeyK', command: 'search' },
  { code: 'KeyP', command: 'search' },
  { code: 'KeyT', command: 'new_request' },
  { code: 'KeyN', shift: true, command: 'new_collection' },
  { code: 'KeyW', command: 'close_tab' },
  { code: 'KeyO', command: 'import' },
  { code: 'KeyL', command: 'focus_url' },
  { code: 'KeyL', alt: true, command: 'toggle_layout' },
  { code: 'KeyC', shift: true, command: 'copy_curl' },
  { code: 'Comma', command: 'settings' },
  { code: 'Backslash', command: 'toggle_sidebar' },
  { code: 'BracketRight', shift: true, command: 'next_tab' },
  { code: 'BracketLeft', shift: true, command: 'prev_tab' },
];

/** Whether the platform is one whose main modifier is Command. */
export function isMacPlatform(platform: string = globalPlatform()): boolean {
  return /Mac|iPhone|iPad/i.test(platform);
}

function globalPlatform(): string {
  const nav = (globalThis as { navigator?: { platform?: string } }).navigator;
  return nav?.platform ?? '';
}

const KEY_TEXT: Record<string, string> = {
  Enter: '↵',
  Comma: ',',
  Backslash: '\\',
  BracketRight: ']',
  BracketLeft: '[',
};

function keyText(code: string): string {
  if (KEY_TEXT[code]) return KEY_TEXT[code];
  if (code.startsWith('Key')) return code.slice(3);
  if (code.startsWith('Digit')) return code.slice(5);
  return code;
}

/** "⌘⇧N" on a Mac, "Ctrl+⇧N" elsewhere. */
export function formatShortcut(shortcut: Omit<Shortcut, 'command'>, mac = isMacPlatform()): string {
  const mod = mac ? '⌘' : 'Ctrl+';
  return `${mod}${shortcut.shift ? '⇧' : ''}${shortcut.alt ? '⌥' : ''}${keyText(shortcut.code)}`;
}

/** The text of a command's first shortcut, or the empty string when it has none. */
export function shortcutText(command: CommandId, mac = isMacPlatform()): string {
  const s = SHORTCUTS.find((x) => x.command === command);
  return s ? formatShortcut(s, mac) : '';
}

/** The main modifier on its own, as the palette's hint line shows it. */
export function modifierText(mac = isMacPlatform()): string {
  return mac ? '⌘' : 'Ctrl';
}

/** The shortcut a keyboard event asks for, if any (the main modifier must be held). */
export function shortcutFor(
  event: Pick<KeyboardEvent, 'code' | 'shiftKey' | 'altKey' | 'metaKey' | 'ctrlKey'>,
  mac = isMacPlatform(),
): CommandId | null {
  if (!(mac ? event.metaKey : event.ctrlKey)) return null;
  const s = SHORTCUTS.find(
    (x) => x.code === event.code && !!x.shift === event.shiftKey && !!x.alt === event.altKey,
  );
  return s?.command ?? null;
}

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
