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
