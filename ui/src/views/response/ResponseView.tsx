import { useEffect } from 'react';
import { api } from '../../adapter';
import { cancelTab } from '../../stores/tabActions';
import { tabsStore, useTabs, type RequestTab } from '../../stores/tabs';
import { ResponseDoneView, type ResponsePanel } from './ResponseDoneView';
import { ResponseErrorView } from './ResponseErrorView';
import { ResponseHints } from './ResponseHints';
import { ResponseLoading } from './ResponseLoading';
import './response.css';

function requestTab(tabId: string): RequestTab | undefined {
  const tab = tabsStore.getState().tabs.find((t) => t.id === tabId);
  return tab?.kind === 'request' ? tab : undefined;
}

/**
 * A tab restored without its response shows the last one from history, unless a new send has
 * given it a response state by the time history answers.
 */
function useResponseFromHistory(tabId: string, hasState: boolean, historyId: number | null) {
  useEffect(() => {
    if (hasState || historyId === null) return;
    let current = true;
    api()
      .historyGet(historyId)
      .then((detail) => {
        if (!current || !detail.response) return;
        if (tabsStore.getState().responses[tabId] || !requestTab(tabId)) return;
        tabsStore.getState().setResponse(tabId, {
          status: 'done',
          meta: { ...detail.response, historyId },
          restored: true,
        });
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [tabId, hasState, historyId]);
}

/** The pane of a request tab's last send: nothing yet, in flight, failed, or received. */
export function ResponseView({ tabId }: { tabId: string }) {
  const state = useTabs((s) => s.responses[tabId]);
  const historyId = useTabs((s) => {
    const tab = s.tabs.find((t) => t.id === tabId);
    return tab?.kind === 'request' ? tab.lastHistoryId : null;
  });
  const panel = useTabs((s) => {
    const tab = s.tabs.find((t) => t.id === tabId);
    return (tab?.kind === 'request' ? tab.responsePanel : null) ?? 'body';
  });
  useResponseFromHistory(tabId, state !== undefined, historyId ?? null);

  if (!state) return <ResponseHints />;
  if (state.status === 'loading') {
    return <ResponseLoading startedAt={state.startedAt} onCancel={() => cancelTab(tabId)} />;
  }
  if (state.status === 'error') return <ResponseErrorView error={state.error} />;
  return (
    <ResponseDoneView
      meta={state.meta}
      restored={state.restored}
      panel={panel as ResponsePanel}
      onPanel={(p) => tabsStore.getState().patch(tabId, { responsePanel: p })}
    />
  );
}
