import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

/** Open tabs; filled in by the request tabs work. */
export interface TabsState {
  tabs: { id: string }[];
  activeId: string | null;
}

export const tabsStore = createStore<TabsState>()(() => ({ tabs: [], activeId: null }));

export function useTabs<T>(select: (state: TabsState) => T): T {
  return useStore(tabsStore, select);
}

/** Restores the open tabs from the kv key "tabs" at boot. */
export async function restoreTabs(): Promise<void> {}

/** Writes the pending tabs state at once. */
export async function flushTabs(): Promise<void> {}
