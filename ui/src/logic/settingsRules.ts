import { comboText } from './shortcuts';

/**
 * The timeout as stored from what the field holds: a number of milliseconds, 0 for anything
 * that is not a number, never below 0. Fractions are cut, the transfer counts whole ms.
 */
export function sanitizeTimeout(text: string): number {
  const trimmed = text.trim();
  if (!trimmed) return 0;
  const n = Number(trimmed);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return Math.min(Math.floor(n), Number.MAX_SAFE_INTEGER);
}

export interface ShortcutLine {
  keys: string;
  label: string;
}

/** The keyboard list of the settings dialog, in the order users look for things. */
export function shortcutLines(mac: boolean): ShortcutLine[] {
  const mod = (key: string, mods?: { shift?: boolean; alt?: boolean }) => comboText(key, mods, mac);
  return [
    { keys: mod('↵'), label: 'Send the request' },
    { keys: mod('S'), label: 'Save' },
    { keys: mod('K'), label: 'Search requests and commands' },
    { keys: mod('T'), label: 'New request' },
    { keys: mod('W'), label: 'Close the tab' },
    { keys: mod('L'), label: 'Edit the URL' },
    { keys: mod('O'), label: 'Import from Postman' },
    { keys: mod('C', { shift: true }), label: 'Copy as cURL' },
    { keys: mod('\\'), label: 'Show or hide the sidebar' },
    { keys: mod('L', { alt: true }), label: 'Response below or beside' },
    { keys: mod('1…9'), label: 'Go to tab' },
    { keys: mac ? '⌃Tab' : 'Ctrl+Tab', label: 'Next tab' },
    { keys: mod('F'), label: 'Find in an editor or the response' },
  ];
}
