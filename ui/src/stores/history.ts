import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { api, type Adapter } from '../adapter';
import type { HistoryEntry } from '../adapter/types';
import { HISTORY_PAGE_SIZE } from '../logic/historyRules';

export interface HistoryState {
  /** Newest first, as the back end lists them. */
  entries: HistoryEntry[];
  /** False until the first list has arrived. */
  loaded: boolean;
  /** The section's filter text; kept here so it survives the view being rebuilt. */
  filter: string;
  setFilter(filter: string): void;
  load(): Promise<void>;
  remove(id: number): Promise<void>;
  clear(): Promise<void>;
}

type HistoryAdapter = Pick<Adapter, 'historyList' | 'historyDelete' | 'historyClear'>;

export function createHistoryStore(adapter: () => HistoryAdapter = api): StoreApi<HistoryState> {
  // Every change of the list bumps this; an answer that started under an older value is stale
  // (it may still hold a row that was deleted meanwhile) and gives way to a fresh load.
  let generation = 0;
  let inFlight = 0;

  return createStore<HistoryState>()((set, get) => {
    const invalidate = () => {
      generation++;
      if (inFlight > 0)
        void get()
          .load()
          .catch(() => {});
    };
    return {
      entries: [],
      loaded: false,
      filter: '',
      setFilter: (filter) => set({ filter }),
      async load() {
        const started = generation;
        inFlight++;
        try {
          const entries = await adapter().historyList(HISTORY_PAGE_SIZE, null);
          if (started === generation) set({ entries, loaded: true });
        } catch (error) {
          // The section stops waiting and shows what it has; the caller decides on telling.
          set({ loaded: true });
          throw error;
        } finally {
          inFlight--;
        }
      },
      async remove(id) {
        await adapter().historyDelete(id);
        set({ entries: get().entries.filter((e) => e.id !== id) });
        invalidate();
      },
      async clear() {
        await adapter().historyClear();
        set({ entries: [] });
        invalidate();
      },
    };
  });
}

export const historyStore = createHistoryStore();

export function useHistory<T>(select: (state: HistoryState) => T): T {
  return useStore(historyStore, select);
}
