import { settingsStore } from './settings';
import { flushTabs } from './tabs';
import { flushUiState } from './uiState';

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
