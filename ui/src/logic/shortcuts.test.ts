import { describe, expect, it } from 'vitest';
import ru from '../i18n/ru.json';
import { flattenSections, type SectionedDictionary } from '../i18n';
import { isMacPlatform, keyMeaning, shortcutList, shortcutText, type KeyPress } from './shortcuts';

const press = (code: string, mods = ''): KeyPress => ({
  code,
  ctrlKey: mods.includes('ctrl'),
  metaKey: mods.includes('meta'),
  shiftKey: mods.includes('shift'),
  altKey: mods.includes('alt'),
});

describe('keyMeaning', () => {
  // [code, modifiers, mac, meaning]
  const cases: [string, string, boolean, unknown][] = [
    ['KeyS', 'ctrl', false, { kind: 'command', command: 'save' }],
    ['KeyS', 'meta', true, { kind: 'command', command: 'save' }],
    ['KeyS', 'ctrl', true, { kind: 'none' }],
    ['KeyS', 'meta', false, { kind: 'none' }],
    ['KeyS', '', false, { kind: 'none' }],
    ['KeyS', 'ctrl shift', false, { kind: 'none' }],
    ['Enter', 'ctrl', false, { kind: 'command', command: 'send' }],
    ['KeyP', 'ctrl', false, { kind: 'command', command: 'search' }],
    ['KeyK', 'ctrl', false, { kind: 'command', command: 'search' }],
    ['KeyL', 'ctrl', false, { kind: 'command', command: 'focus_url' }],
    ['KeyL', 'ctrl alt', false, { kind: 'command', command: 'toggle_layout' }],
    ['KeyL', 'ctrl alt shift', false, { kind: 'none' }],
    ['KeyC', 'ctrl shift', false, { kind: 'command', command: 'copy_curl' }],
    ['KeyC', 'ctrl', false, { kind: 'none' }],
    ['KeyN', 'ctrl shift', false, { kind: 'command', command: 'new_collection' }],
    ['KeyN', 'ctrl', false, { kind: 'none' }],
    ['Comma', 'meta', true, { kind: 'command', command: 'settings' }],
    ['Backslash', 'ctrl', false, { kind: 'command', command: 'toggle_sidebar' }],
    ['BracketRight', 'ctrl shift', false, { kind: 'command', command: 'next_tab' }],
    ['BracketLeft', 'ctrl shift', false, { kind: 'command', command: 'prev_tab' }],
    ['BracketLeft', 'ctrl', false, { kind: 'none' }],
    // Control+Tab is Control on every platform, whatever Mod is.
    ['Tab', 'ctrl', false, { kind: 'cycle', command: 'next_tab' }],
    ['Tab', 'ctrl shift', true, { kind: 'cycle', command: 'prev_tab' }],
    ['Tab', 'meta', true, { kind: 'none' }],
    ['Digit1', 'ctrl', false, { kind: 'tab', index: 0, last: false }],
    ['Digit8', 'meta', true, { kind: 'tab', index: 7, last: false }],
    ['Digit9', 'ctrl', false, { kind: 'tab', index: 8, last: true }],
    ['Digit0', 'ctrl', false, { kind: 'none' }],
    ['Digit3', 'ctrl shift', false, { kind: 'none' }],
    ['Digit3', 'ctrl alt', false, { kind: 'none' }],
  ];
  it.each(cases)('%s with "%s" (mac %s)', (code, mods, mac, meaning) => {
    expect(keyMeaning(press(code, mods), mac)).toEqual(meaning);
  });
});

describe('shortcut texts', () => {
  const cases: [string, string, string][] = [
    ['send', 'Ctrl+Enter', '⌘↵'],
    ['save', 'Ctrl+S', '⌘S'],
    ['search', 'Ctrl+K', '⌘K'],
    ['copy_curl', 'Ctrl+Shift+C', '⌘⇧C'],
    ['toggle_layout', 'Ctrl+Alt+L', '⌘⌥L'],
    ['settings', 'Ctrl+,', '⌘,'],
    ['toggle_sidebar', 'Ctrl+\\', '⌘\\'],
    ['new_collection', 'Ctrl+Shift+N', '⌘⇧N'],
    ['next_tab', 'Ctrl+Shift+]', '⌘⇧]'],
    ['check_updates', '', ''],
  ];
  it.each(cases)('%s reads %s elsewhere and %s on a Mac', (command, linux, mac) => {
    expect([shortcutText(command, false), shortcutText(command, true)]).toEqual([linux, mac]);
  });

  it('tells a Mac, iPhone and iPad from the rest', () => {
    expect(
      ['MacIntel', 'iPhone', 'iPad', 'Linux x86_64', 'Win32', ''].map((p) => isMacPlatform(p)),
    ).toEqual([true, true, true, false, false, false]);
  });

  it('lists the shortcuts in order, each with a translated description', () => {
    const linux = shortcutList(false);
    expect(linux.map((r) => r.keys)).toEqual([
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
    expect(shortcutList(true).map((r) => r.keys)).toEqual([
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
    const dictionary = flattenSections(ru as SectionedDictionary);
    expect(
      linux.filter((r) => typeof dictionary[r.label] !== 'string').map((r) => r.label),
    ).toEqual([]);
  });
});
