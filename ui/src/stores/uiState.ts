import type { StoreApi } from 'zustand/vanilla';
import { api, type Adapter } from '../adapter';
import { serialWrites } from './serialWrites';
import { uiStore, type Section, type UiState } from './ui';
import { workspaceStore, type WorkspaceState } from './workspace';

export const UI_KV_KEY = 'ui';
export const UI_WRITE_DELAY_MS = 400;

const SECTIONS: readonly Section[] = ['collections', 'environments', 'history'];

export interface UiStateDeps {
  adapter: () => Pick<Adapter, 'kvGet' | 'kvSet' | 'kvSetOnLeave'>;
  workspace: StoreApi<WorkspaceState>;
  ui: StoreApi<UiState>;
}

const defaults = (): UiStateDeps => ({ adapter: api, workspace: workspaceStore, ui: uiStore });

/**
 * Restores the sidebar's expanded nodes, the active environment and the section from the kv
 * key "ui", dropping what no longer exists. Call after the workspace has loaded.
 */
export async function restoreUiState(deps: UiStateDeps = defaults()): Promise<void> {
  let saved: unknown;
  try {
    const text = await deps.adapter().kvGet(UI_KV_KEY);
    if (text === null) return;
    saved = JSON.parse(text);
  } catch {
    return;
  }
  if (!saved || typeof saved !== 'object') return;
  const { expanded, activeEnvId, section } = saved as Record<string, unknown>;
  const ws = deps.workspace.getState();

  const kept: Record<string, true> = {};
  if (expanded && typeof expanded === 'object') {
    for (const [id, open] of Object.entries(expanded)) {
      if (open && (ws.collections[id] || ws.items[id])) kept[id] = true;
    }
  }
  const active =
    typeof activeEnvId === 'string' && ws.environments.some((e) => e.id === activeEnvId)
      ? activeEnvId
      : null;
  deps.workspace.setState({ expanded: kept, activeEnvId: active });
  if (typeof section === 'string' && SECTIONS.includes(section as Section)) {
    deps.ui.getState().set({ section: section as Section });
  }
}

export interface UiStatePersistence {
  flush(pendingOnly?: boolean): Promise<void>;
  /** The page is going: a state not yet known to be stored is handed to the adapter to send. */
  writeOnLeave(): void;
  stop(): void;
}

/**
 * From now on every change of the expanded nodes, the active environment or the section writes
 * "ui" once things have been quiet for a moment. Returns the flush function.
 */
export function persistUiState(deps: UiStateDeps = defaults()): UiStatePersistence {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const text = () => {
    const { expanded, activeEnvId } = deps.workspace.getState();
    const { section } = deps.ui.getState();
    return JSON.stringify({ expanded, activeEnvId, section });
  };
  // What was last heard stored; the state restored at boot counts as stored.
  let stored = text();

  // A failed write leaves the older value stored; nothing to report.
  const write = serialWrites(async () => {
    const value = text();
    await deps.adapter().kvSet(UI_KV_KEY, value);
    stored = value;
  });
  const schedule = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      void write();
    }, UI_WRITE_DELAY_MS);
  };

  const stopWorkspace = deps.workspace.subscribe((next, prev) => {
    if (next.expanded !== prev.expanded || next.activeEnvId !== prev.activeEnvId) schedule();
  });
  const stopUi = deps.ui.subscribe((next, prev) => {
    if (next.section !== prev.section) schedule();
  });

  return {
    async flush(pendingOnly = false) {
      if (pendingOnly && timer === null) return;
      if (timer !== null) clearTimeout(timer);
      timer = null;
      await write();
    },
    writeOnLeave() {
      const value = text();
      if (value !== stored && deps.adapter().kvSetOnLeave?.(UI_KV_KEY, value)) stored = value;
    },
    stop() {
      stopWorkspace();
      stopUi();
      if (timer !== null) clearTimeout(timer);
    },
  };
}

let running: UiStatePersistence | null = null;

/** Starts writing "ui" for the page (once, after the restore at boot). */
export function startUiPersistence(deps: UiStateDeps = defaults()): void {
  running?.stop();
  running = persistUiState(deps);
}

/**
 * Writes the "ui" value at once (with `pendingOnly`, only when a change waits); nothing when
 * persistence has not started.
 */
export async function flushUiState(pendingOnly = false): Promise<void> {
  await running?.flush(pendingOnly);
}

/** The page is going: see `UiStatePersistence.writeOnLeave`. */
export function writeUiStateOnLeave(): void {
  running?.writeOnLeave();
}
