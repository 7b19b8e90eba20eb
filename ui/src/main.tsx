import { createRoot } from 'react-dom/client';
import { initAdapter } from './adapter';
import { settingsStore } from './stores/settings';
import { App } from './App';
import './styles.css';

function bootErrorText(error: unknown): string {
  if (error instanceof Error) return error.stack || error.message || String(error);
  return String(error);
}

function showBootError(root: HTMLElement, error: unknown) {
  const pre = document.createElement('pre');
  pre.className = 'boot-error';
  pre.textContent = `Quenderby could not start:\n\n${bootErrorText(error)}`;
  root.replaceChildren(pre);
}

async function boot(root: HTMLElement) {
  await initAdapter();
  await settingsStore.getState().load();
  createRoot(root, {
    onUncaughtError: (error) => showBootError(root, error),
  }).render(<App />);
}

const root = document.getElementById('root');
if (root) {
  boot(root).catch((error: unknown) => showBootError(root, error));
}
