/** The key combinations of the page's commands and how they are written on each platform. */

export interface Shortcut {
  /** Physical key code, as `KeyboardEvent.code` reports it. */
  code: string;
  shift: boolean;
  alt: boolean;
  command: string;
}

const key = (code: string, command: string, shift = false, alt = false): Shortcut => ({
  code,
  shift,
  alt,
  command,
});

/** Mod+key shortcuts, first match wins. */
export const SHORTCUTS: readonly Shortcut[] = [
  key('Enter', 'send'),
  key('NumpadEnter', 'send'),
  key('KeyS', 'save'),
  key('KeyK', 'search'),
  key('KeyP', 'search'),
  key('KeyT', 'new_request'),
  key('KeyN', 'new_collection', true),
  key('KeyW', 'close_tab'),
  key('KeyO', 'import'),
  key('KeyL', 'focus_url'),
  key('KeyL', 'toggle_layout', false, true),
  key('KeyC', 'copy_curl', true),
  key('Comma', 'settings'),
  key('Backslash', 'toggle_sidebar'),
  key('BracketRight', 'next_tab', true),
  key('BracketLeft', 'prev_tab', true),
];

/** Mac, iPhone and iPad use the Command key as Mod; everything else Control. */
export function isMacPlatform(
  platform: string = typeof navigator === 'undefined' ? '' : navigator.platform,
): boolean {
  return /Mac|iPhone|iPad/i.test(platform);
}

const KEY_LABELS: Record<string, string> = {
  Enter: '↵',
  NumpadEnter: '↵',
  Comma: ',',
  Backslash: '\\',
  BracketRight: ']',
  BracketLeft: '[',
};

function keyLabel(code: string): string {
  if (KEY_LABELS[code]) return KEY_LABELS[code];
  if (code.startsWith('Key')) return code.slice(3);
  if (code.startsWith('Digit')) return code.slice(5);
  return code;
}

/**
 * The text of Mod plus modifiers and a key: "⌘⇧C" on a Mac, "Ctrl+Shift+C" elsewhere.
 * `keyText` is the key as shown ("↵", "K", "1…9").
 */
export function comboText(
  keyText: string,
  { shift = false, alt = false }: { shift?: boolean; alt?: boolean } = {},
  mac: boolean = isMacPlatform(),
): string {
  if (mac) return `⌘${alt ? '⌥' : ''}${shift ? '⇧' : ''}${keyText}`;
  const parts = ['Ctrl'];
  if (alt) parts.push('Alt');
  if (shift) parts.push('Shift');
  const shown = keyText === '↵' ? 'Enter' : keyText;
  return `${parts.join('+')}+${shown}`;
}

/** The shortcut text of a command, or an empty string when it has none. */
export function shortcutText(command: string, mac: boolean = isMacPlatform()): string {
  const found = SHORTCUTS.find((s) => s.command === command);
  if (!found) return '';
  return comboText(keyLabel(found.code), found, mac);
}

/** The Control+Tab text, which is Control on every platform: "⌃Tab" on a Mac, "Ctrl+Tab" elsewhere. */
export function controlTabText(mac: boolean = isMacPlatform()): string {
  return mac ? '⌃Tab' : 'Ctrl+Tab';
}

export interface ShortcutRow {
  /** The keys as shown, e.g. "Ctrl+Shift+C" or "⌘⇧C". */
  keys: string;
  /** The English text of what they do; translate it with t(). */
  label: string;
}

/** The keyboard shortcuts as the settings dialog lists them, in order. */
export function shortcutList(mac: boolean = isMacPlatform()): ShortcutRow[] {
  const of = (command: string, label: string): ShortcutRow => ({
    keys: shortcutText(command, mac),
    label,
  });
  return [
    of('send', 'Send the request'),
    of('save', 'Save'),
    of('search', 'Search requests and commands'),
    of('new_request', 'New request'),
    of('close_tab', 'Close the tab'),
    of('focus_url', 'Edit the URL'),
    of('import', 'Import from Postman'),
    of('copy_curl', 'Copy as cURL'),
    of('toggle_sidebar', 'Show or hide the sidebar'),
    of('toggle_layout', 'Response below or beside'),
    { keys: comboText('1…9', {}, mac), label: 'Go to tab' },
    { keys: controlTabText(mac), label: 'Next tab' },
    // The code editors' own search, listed so it can be found.
    { keys: comboText('F', {}, mac), label: 'Find in an editor or the response' },
  ];
}

/** What a key press means to the page's keyboard handler. */
export type KeyMeaning =
  | { kind: 'none' }
  /** Mod plus a digit: the tab at `index` (0-based), or the last with `last`. */
  | { kind: 'tab'; index: number; last: boolean }
  | { kind: 'cycle'; command: 'next_tab' | 'prev_tab' }
  | { kind: 'command'; command: string };

/** The parts of a key event the handler looks at. */
export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** Reads a key press as a tab switch, a Mod shortcut or nothing, by physical key. */
export function keyMeaning(e: KeyPress, mac: boolean = isMacPlatform()): KeyMeaning {
  if (e.ctrlKey && e.code === 'Tab') {
    return { kind: 'cycle', command: e.shiftKey ? 'prev_tab' : 'next_tab' };
  }
  const mod = mac ? e.metaKey : e.ctrlKey;
  if (!mod) return { kind: 'none' };
  const digit = /^Digit([1-9])$/.exec(e.code);
  if (digit) {
    if (e.shiftKey || e.altKey) return { kind: 'none' };
    const n = Number(digit[1]);
    return { kind: 'tab', index: n - 1, last: n === 9 };
  }
  const found = SHORTCUTS.find(
    (s) => s.code === e.code && s.shift === e.shiftKey && s.alt === e.altKey,
  );
  return found ? { kind: 'command', command: found.command } : { kind: 'none' };
}
