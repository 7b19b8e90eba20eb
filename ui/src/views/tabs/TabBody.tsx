import { useTabs } from '../../stores/tabs';
import { CollectionView } from '../collection/CollectionView';
import { FolderView } from '../collection/FolderView';
import { EnvironmentTab } from '../environments/EnvironmentTab';
import { RequestView } from '../request/RequestView';
import { Welcome } from '../sidebar/Welcome';

/** The active tab's view by kind, or the welcome view when no tab is open. */
export function TabBody() {
  const active = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === s.activeId);
    return tab ? `${tab.kind}:${tab.id}` : null;
  });
  if (!active) return <Welcome />;
  const [kind, id] = [active.slice(0, active.indexOf(':')), active.slice(active.indexOf(':') + 1)];
  // Keyed by tab so that local editing state (name field, splitter drag) never leaks between tabs.
  switch (kind) {
    case 'request':
      return <RequestView key={id} tabId={id} />;
    case 'folder':
      return <FolderView key={id} tabId={id} />;
    case 'collection':
      return <CollectionView key={id} tabId={id} />;
    default:
      return <EnvironmentTab key={id} tabId={id} />;
  }
}
