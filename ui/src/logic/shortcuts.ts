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
