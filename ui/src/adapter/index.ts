import type { Adapter } from './adapter';
import { findBridge } from './bridge';
import type { AskPath } from './desktop';

export type { Adapter, Unsubscribe } from './adapter';

let current: Adapter | null = null;

/**
 * Picks the adapter once, at boot: the desktop one when the shell's bridge is on the window,
 * otherwise the in-memory preview. Each is loaded only when chosen.
 */
export async function initAdapter(): Promise<Adapter> {
  if (current) return current;
  const bridge = findBridge();
  if (bridge) {
    const { createDesktopAdapter } = await import('./desktop');
    current = createDesktopAdapter(bridge, { askPath });
  } else {
    const { createPreviewAdapter } = await import('./preview');
    current = createPreviewAdapter();
  }
  return current;
}

/** The adapter chosen at boot; every back-end call of the page goes through it. */
export function api(): Adapter {
  if (!current) throw new Error('The back-end adapter is used before boot chose it');
  return current;
}

/** Replaces the adapter; for tests of code that calls `api()`. */
export function setAdapter(adapter: Adapter | null): void {
  current = adapter;
}

/** Without native dialogs the page's own prompt asks for the path. */
const askPath: AskPath = async (purpose, opts) => {
  const [{ prompt }, { t }] = await Promise.all([import('../stores/ui'), import('../i18n')]);
  const save = purpose === 'save';
  const answer = await prompt({
    title: opts.title ?? t(save ? 'Save' : 'Open'),
    label: t('Path'),
    value: save ? ((opts as { defaultPath?: string }).defaultPath ?? '') : '',
    placeholder: t(
      save ? 'Full path of the file to write' : 'Full path of a file or folder on this computer',
    ),
    okLabel: t(save ? 'Save' : 'Open'),
  });
  return answer?.trim() || null;
};
