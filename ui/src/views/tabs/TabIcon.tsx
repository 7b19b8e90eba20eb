import { Folder, Globe, Layers, Library } from 'lucide-react';
import { methodBadge, shortMethod } from '../../logic/format';
import { useTabs } from '../../stores/tabs';

// The same icons as the sidebar's rows and the environment list use.
const ICONS = { folder: Folder, collection: Library, environment: Layers, globals: Globe };

/** A request tab's method as a short badge; the kind's icon for the other tabs. */
export function TabIcon({ tabId }: { tabId: string }) {
  const look = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    if (!tab) return '';
    if (tab.kind === 'request') return `request:${tab.draft.method}`;
    return tab.kind === 'environment' && tab.isGlobal ? 'globals' : tab.kind;
  });
  if (look.startsWith('request:')) {
    const badge = methodBadge(look.slice('request:'.length));
    return <span className={`tab-method method-${badge.tone}`}>{shortMethod(badge.text)}</span>;
  }
  const Icon = ICONS[look as keyof typeof ICONS] ?? Layers;
  return <Icon size={14} className="tab-kind-icon" aria-hidden="true" />;
}
