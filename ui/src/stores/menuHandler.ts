import { api } from '../adapter';
import { runCommand } from '../logic/commands';
import { keyRanRecently, modalOpen } from './keyHandler';

/** Runs a native menu item's command, unless it is a key press's echo or a dialog is open. */
export function handleMenu(id: string, now: number = Date.now()): void {
  if (keyRanRecently(id, now)) return;
  // The settings item stays usable: it is how a user gets back to the settings from anywhere.
  if (modalOpen() && id !== 'settings') return;
  runCommand(id);
}

/** Subscribes to the back end's "menu" event; the returned function unsubscribes. */
export function installMenuHandler(): () => void {
  return api().onMenu((id) => handleMenu(id));
}
