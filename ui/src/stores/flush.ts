import { settingsStore } from './settings';
import { flushTabs, writeTabsOnLeave } from './tabs';
import { flushUiState, writeUiStateOnLeave } from './uiState';

/**
 * Writes the settings, the tabs and the "ui" state at once, cancelling their pending timers.
 * Used right before an update is installed and the application restarts.
 */
export async function flushPersisted(): Promise<void> {
  await Promise.all([settingsStore.getState().flush(), flushTabs(), flushUiState()]);
}

/**
 * Writes at once only what waits to be written: a page that is hidden may be about to go, and one
 * of several pages open at once must not store its state over another's for no change.
 */
export async function flushPendingWrites(): Promise<void> {
  await Promise.all([settingsStore.getState().flush(true), flushTabs(true), flushUiState(true)]);
}

/**
 * The page is going and no later turn will run: what is not yet known to be stored is handed to
 * the adapter to send after the page is gone. The tabs go first: drafts are the costliest to lose,
 * and the adapter may run out of room for what comes after.
 */
export function writePendingOnLeave(): void {
  writeTabsOnLeave();
  writeUiStateOnLeave();
  settingsStore.getState().writeOnLeave();
}
