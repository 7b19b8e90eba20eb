import { LoaderCircle } from 'lucide-react';
import { t } from '../../i18n';
import { tabById, useTabs } from '../../stores/tabs';
import { uiStore } from '../../stores/ui';
import { DefineVariableContext } from '../../widgets/defineVariable';
import { RequestHead } from './RequestHead';
import { RequestSplit } from './RequestSplit';
import { UrlBar } from './UrlBar';
import './request.css';

/** "Define…" in a variable's tooltip: the define dialog for that name, in the tab's collection. */
function defineVariable(tabId: string, name: string) {
  const tab = tabById(tabId);
  uiStore.getState().set({
    defineVars: {
      names: [{ name }],
      collectionId: tab?.kind === 'request' ? tab.collectionId : null,
      source: t('used in this request'),
    },
  });
}

/** A request tab: head, URL bar, then the request panels and the response. */
export function RequestView({ tabId }: { tabId: string }) {
  const loading = useTabs((s) => {
    const tab = s.tabs.find((t) => t.id === tabId);
    return tab?.kind === 'request' ? tab.loading : true;
  });
  if (loading) {
    return (
      <div className="request-loading" aria-busy="true">
        <LoaderCircle className="spin" size={20} aria-hidden="true" />
      </div>
    );
  }
  return (
    <DefineVariableContext.Provider value={(name) => defineVariable(tabId, name)}>
      <div className="request-view">
        <RequestHead tabId={tabId} />
        <UrlBar tabId={tabId} />
        <RequestSplit tabId={tabId} />
      </div>
    </DefineVariableContext.Provider>
  );
}
