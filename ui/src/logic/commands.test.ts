import { describe, expect, it, vi } from 'vitest';
import { registerCommand, runCommand, shortcutFor, shortcutText, isMacPlatform } from './commands';

describe('shortcut texts', () => {
  it('writes the modifier as ⌘ on a Mac and Ctrl+ elsewhere', () => {
    const cases: [Parameters<typeof shortcutText>[0], string, string][] = [
      ['search', '⌘K', 'Ctrl+K'],
      ['new_request', '⌘T', 'Ctrl+T'],
      ['new_collection', '⌘⇧N', 'Ctrl+⇧N'],
      ['send', '⌘↵', 'Ctrl+↵'],
      ['settings', '⌘,', 'Ctrl+,'],
      ['toggle_layout', '⌘⌥L', 'Ctrl+⌥L'],
      ['toggle_sidebar', '⌘\\', 'Ctrl+\\'],
      ['new_environment', '', ''],
    ];
    for (const [id, mac, other] of cases) {
      expect([shortcutText(id, true), shortcutText(id, false)]).toEqual([mac, other]);
    }
  });

  it('recognises Mac, iPhone and iPad platforms only', () => {
    expect(
      ['MacIntel', 'iPhone', 'iPad', 'Linux x86_64', 'Win32'].map((p) => isMacPlatform(p)),
    ).toEqual([true, true, true, false, false]);
  });

  it('matches a key press with exactly the listed Shift and Alt', () => {
    const key = (code: string, o: Partial<KeyboardEvent> = {}) => ({
      code,
      shiftKey: false,
      altKey: false,
      metaKey: false,
      ctrlKey: true,
      ...o,
    });
    expect(shortcutFor(key('KeyL'), false)).toBe('focus_url');
    expect(shortcutFor(key('KeyL', { altKey: true }), false)).toBe('toggle_layout');
    expect(shortcutFor(key('KeyN'), false)).toBeNull();
    expect(shortcutFor(key('KeyN', { shiftKey: true }), false)).toBe('new_collection');
    expect(shortcutFor(key('KeyK', { ctrlKey: false }), false)).toBeNull();
    expect(shortcutFor(key('KeyK', { ctrlKey: false, metaKey: true }), true)).toBe('search');
  });
});

describe('runCommand', () => {
  it('runs the registered handler, and nothing once it is removed', () => {
    const handler = vi.fn();
    const remove = registerCommand('search', handler);
    runCommand('search');
    remove();
    runCommand('search');
    runCommand('no_such_command');
    expect(handler).toHaveBeenCalledTimes(1);
  });
});
