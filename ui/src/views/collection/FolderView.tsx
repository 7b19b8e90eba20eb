import { Info } from 'lucide-react';
import { t } from '../../i18n';
import { authChainFor, inheritedAuth } from '../../logic/authChain';
import { hasScripts } from '../../logic/requestView';
import type { FolderData } from '../../logic/types';
import { patchTab } from '../../stores/tabActions';
import { tabsStore, useTabs, type FolderTab } from '../../stores/tabs';
import { useWorkspace } from '../../stores/workspace';
import { openAuthSource } from '../request/AuthPanel';
import { DocsPanel } from '../request/DocsPanel';
import { AuthEditor } from '../../widgets/AuthEditor';
import { ScriptsPanel } from '../request/ScriptsPanel';
import { useScope } from '../request/useScope';
import '../request/request.css';
import { NodeHead } from './NodeHead';
import { SubTabs, type SubTab } from '../../widgets/SubTabs';

/** A folder's auth (inheritable), description and imported scripts. */
export function FolderView({ tabId }: { tabId: string }) {
  const tab = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x?.kind === 'folder' ? x : undefined;
  });
  const items = useWorkspace((s) => s.items);
  const collections = useWorkspace((s) => s.collections);
  const scope = useScope(tab?.collectionId ?? null);
  if (!tab) return null;
  const draft = tab.draft;
  const edit = (patch: Partial<FolderData>) =>
    patchTab(tabId, { draft: { ...currentDraft(tabId), ...patch } });
  const tabs: SubTab[] = [
    { id: 'auth', label: t('Auth') },
    { id: 'description', label: t('Description') },
  ];
  if (hasScripts(draft.scripts)) {
    tabs.push({ id: 'scripts', label: t('Scripts'), marker: <span className="panel-dot" /> });
  }
  const shown = tabs.some((x) => x.id === tab.panel) ? tab.panel! : 'auth';
  // The folder inherits from its own ancestors, not from itself.
  const chain = authChainFor(tab.collectionId, tab.parentId, items, collections);
  return (
    <div className="node-view">
      <NodeHead tabId={tabId} heading={t('Folder')} nameLabel={t('Name')} />
      <SubTabs
        tabs={tabs}
        shown={shown}
        onChoose={(panel) => tabsStore.getState().patch(tabId, { panel })}
      />
      <div className="panel-body node-body" role="tabpanel">
        {shown === 'auth' && (
          <div className="panel-stack">
            <p className="note note-info">
              <Info size={14} aria-hidden="true" />
              <span>{t('Requests in this folder set to “Inherit” use this auth.')}</span>
            </p>
            <AuthEditor
              auth={draft.auth}
              scope={scope}
              allowInherit
              inherited={inheritedAuth(chain) ?? null}
              onOpenInherited={openAuthSource}
              onChange={(auth) => edit({ auth })}
            />
          </div>
        )}
        {shown === 'description' && (
          <DocsPanel
            value={draft.description ?? ''}
            placeholder="What is in this folder?"
            onChange={(description) => edit({ description })}
          />
        )}
        {shown === 'scripts' && (
          <ScriptsPanel
            scripts={draft.scripts}
            note="These scripts were imported. Quenderby keeps them but does not run them yet."
          />
        )}
      </div>
    </div>
  );
}

function currentDraft(tabId: string): FolderData {
  const tab = tabsStore.getState().tabs.find((x) => x.id === tabId) as FolderTab;
  return tab.draft;
}
