import { ChevronRight } from 'lucide-react';
import { t } from '../../i18n';
import { uiStore } from '../../stores/ui';
import { useWorkspace, workspaceStore } from '../../stores/workspace';

interface Crumb {
  id: string;
  name: string;
  kind: 'collection' | 'folder';
}

function revealInSidebar(crumb: Crumb) {
  const ws = workspaceStore.getState();
  if (crumb.kind === 'folder') ws.expandTo(crumb.id);
  ws.setExpanded(crumb.id, true);
  uiStore.getState().set({ section: 'collections' });
}

/** Collection and folder chain of a location; each crumb opens that node in the sidebar. */
export function Breadcrumbs({
  collectionId,
  parentId,
  unsaved,
}: {
  collectionId: string | null;
  parentId: string | null;
  unsaved: boolean;
}) {
  const crumbs = useWorkspace((s) => {
    const out: Crumb[] = [];
    const seen = new Set<string>();
    for (let p = parentId; p && !seen.has(p);) {
      seen.add(p);
      const folder = s.items[p];
      if (!folder) break;
      out.unshift({ id: folder.id, name: folder.name, kind: 'folder' });
      p = folder.parentId;
    }
    const collection = collectionId ? s.collections[collectionId] : undefined;
    if (collection) out.unshift({ id: collection.id, name: collection.name, kind: 'collection' });
    // A joined text keeps the selection stable: equal chains must not re-render.
    return JSON.stringify(out);
  });
  const list = JSON.parse(crumbs) as Crumb[];
  if (list.length === 0) {
    return unsaved ? <span className="crumbs-none">{t('Not saved to a collection')}</span> : null;
  }
  return (
    <nav className="crumbs">
      {list.map((c, i) => (
        <span key={c.id} className="crumb">
          {i > 0 && <ChevronRight size={12} className="crumb-sep" aria-hidden="true" />}
          <button type="button" className="crumb-button" onClick={() => revealInSidebar(c)}>
            {c.name}
          </button>
        </span>
      ))}
    </nav>
  );
}
