// The shared style sheets first, so each view's own rules come after them in the cascade.
import './styles/index.css';
import { createRoot } from 'react-dom/client';
import { initAdapter } from './adapter';
import { settingsStore } from './stores/settings';
import { workspaceStore } from './stores/workspace';
import { cookieStore } from './stores/cookies';
import { restoreUiState, startUiPersistence } from './stores/uiState';
import { restoreTabs } from './stores/tabs';
import { startUpdateService } from './stores/update';
import { exposePageHook } from './pageHook';
import { installCommandHandlers } from './stores/commandHandlers';
import { App } from './App';
import { answerFontsReadyWithoutLayout } from './widgets/editor/fontsReady';

function bootErrorText(error: unknown): string {
  if (error instanceof Error) return error.stack || error.message || String(error);
  if (error && typeof error === 'object' && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}

function showBootError(root: HTMLElement, error: unknown) {
  const pre = document.createElement('pre');
  pre.className = 'boot-error';
  pre.textContent = `Quenderby could not start:\n\n${bootErrorText(error)}`;
  root.replaceChildren(pre);
}

async function boot(root: HTMLElement) {
  answerFontsReadyWithoutLayout();
  await initAdapter();
  await Promise.all([
    settingsStore.getState().load(),
    workspaceStore.getState().load(),
    // Without the jar the page still works; the cookie list just starts empty.
    cookieStore
      .getState()
      .load()
      .catch(() => {}),
  ]);
  await restoreUiState();
  startUiPersistence();
  await restoreTabs();
  exposePageHook();
  installCommandHandlers();
  createRoot(root, {
    onUncaughtError: (error) => showBootError(root, error),
  }).render(<App />);
  startUpdateService();
}

const root = document.getElementById('root');
if (root) {
  boot(root).catch((error: unknown) => showBootError(root, error));
}
