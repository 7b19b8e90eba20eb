import { useTabs, type RequestTab } from '../../stores/tabs';

/** The request tab with this id, re-rendering only when that tab object changes. */
export function useRequestTab(tabId: string): RequestTab | undefined {
  return useTabs((s) => {
    const tab = s.tabs.find((t) => t.id === tabId);
    return tab?.kind === 'request' ? tab : undefined;
  });
}
