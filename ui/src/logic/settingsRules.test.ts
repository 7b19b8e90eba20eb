import { describe, expect, it } from 'vitest';
import { sanitizeTimeout, shortcutLines } from './settingsRules';

describe('timeout field', () => {
  it.each([
    ['0', 0],
    ['2500', 2500],
    [' 3000 ', 3000],
    ['1500.9', 1500],
    ['-1', 0],
    ['-250', 0],
    ['', 0],
    ['abc', 0],
    ['12abc', 0],
    ['1e3', 1000],
    ['Infinity', 0],
    ['NaN', 0],
  ])('"%s" is stored as %d', (text, stored) => {
    expect(sanitizeTimeout(text)).toBe(stored);
  });
});

describe('shortcut list', () => {
  it('lists the thirteen lines in order, with the keys of each platform', () => {
    const mac = shortcutLines(true);
    const other = shortcutLines(false);
    expect(mac.map((l) => l.label)).toEqual([
      'Send the request',
      'Save',
      'Search requests and commands',
      'New request',
      'Close the tab',
      'Edit the URL',
      'Import from Postman',
      'Copy as cURL',
      'Show or hide the sidebar',
      'Response below or beside',
      'Go to tab',
      'Next tab',
      'Find in an editor or the response',
    ]);
    expect(mac.map((l) => l.keys)).toEqual([
      '⌘↵',
      '⌘S',
      '⌘K',
      '⌘T',
      '⌘W',
      '⌘L',
      '⌘O',
      '⌘⇧C',
      '⌘\\',
      '⌘⌥L',
      '⌘1…9',
      '⌃Tab',
      '⌘F',
    ]);
    expect(other.map((l) => l.keys)).toEqual([
      'Ctrl+Enter',
      'Ctrl+S',
      'Ctrl+K',
      'Ctrl+T',
      'Ctrl+W',
      'Ctrl+L',
      'Ctrl+O',
      'Ctrl+Shift+C',
      'Ctrl+\\',
      'Ctrl+Alt+L',
      'Ctrl+1…9',
      'Ctrl+Tab',
      'Ctrl+F',
    ]);
  });
});
