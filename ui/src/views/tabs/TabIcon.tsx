import { Folder, Layers, SlidersHorizontal } from 'lucide-react';
import { methodBadge, shortMethod } from '../../logic/format';
import { useTabs } from '../../stores/tabs';

/** A request tab's method as a short badge; the kind's icon for the other tabs. */
export function TabIcon({ tabId }: { tabId: string }) {
  const look = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    if (!tab) return '';
    return tab.kind === 'request' ? `request:${tab.draft.method}` : tab.kind;
  });
  if (look.startsWith('request:')) {
    const badge = methodBadge(look.slice('request:'.length));
    return <span className={`tab-method method-${badge.tone}`}>{shortMethod(badge.text)}</span>;
  }
  const Icon = look === 'folder' ? Folder : look === 'collection' ? Layers : SlidersHorizontal;
  return <Icon size={14} className="tab-kind-icon" aria-hidden="true" />;
}
