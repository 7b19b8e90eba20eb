import { describe, expect, it, vi } from 'vitest';
import { modifierText, registerCommand, runCommand } from './commands';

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

  it('keeps a newer handler when an older one is removed', () => {
    const older = vi.fn();
    const newer = vi.fn();
    const removeOlder = registerCommand('import', older);
    registerCommand('import', newer);
    removeOlder();
    runCommand('import');
    expect([older.mock.calls.length, newer.mock.calls.length]).toEqual([0, 1]);
  });

  it('names the main modifier as the palette hints show it', () => {
    expect([modifierText(true), modifierText(false)]).toEqual(['⌘', 'Ctrl']);
  });
});
