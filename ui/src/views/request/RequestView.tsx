import { LoaderCircle } from 'lucide-react';
import { useTabs } from '../../stores/tabs';
import { defineFromTooltip } from '../../stores/environmentOps';
import { DefineVariableContext } from '../../widgets/defineVariable';
import { RequestHead } from './RequestHead';
import { RequestSplit } from './RequestSplit';
import { UrlBar } from './UrlBar';
import './request.css';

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
    <DefineVariableContext.Provider value={defineFromTooltip}>
      <div className="request-view">
        <RequestHead tabId={tabId} />
        <UrlBar tabId={tabId} />
        <RequestSplit tabId={tabId} />
      </div>
    </DefineVariableContext.Provider>
  );
}
