import type { AuthChainEntry } from '../../logic/authChain';
import { inheritedAuth } from '../../logic/authChain';
import { editDraft, openCollection, openFolder } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { AuthEditor } from '../../widgets/AuthEditor';
import { useScope } from './useScope';

/** Opens where an inherited auth comes from: the folder's tab, or the collection's Auth panel. */
export function openAuthSource(entry: AuthChainEntry): void {
  if (entry.kind === 'folder') void openFolder(entry.id);
  else openCollection(entry.id, 'auth');
}

/** The request's auth, with inheriting allowed and the inherited auth shown. */
export function AuthPanel({ tab, chain }: { tab: RequestTab; chain: AuthChainEntry[] }) {
  const scope = useScope(tab.collectionId);
  return (
    <div className="panel-stack">
      <AuthEditor
        auth={tab.draft.auth}
        scope={scope}
        allowInherit
        inherited={inheritedAuth(chain) ?? null}
        onOpenInherited={openAuthSource}
        onChange={(auth) => editDraft(tab.id, (d) => ({ ...d, auth }))}
      />
    </div>
  );
}
