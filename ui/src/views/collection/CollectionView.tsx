import { Info } from 'lucide-react';
import { t } from '../../i18n';
import { hasScripts } from '../../logic/requestView';
import type { CollectionData, Variable } from '../../logic/types';
import { patchTab } from '../../stores/tabActions';
import { tabsStore, useTabs, type CollectionTab } from '../../stores/tabs';
import { useWorkspace } from '../../stores/workspace';
import { DocsPanel } from '../request/DocsPanel';
import { AuthEditor } from '../../widgets/AuthEditor';
import { KeyValueTable } from '../../widgets/KeyValueTable';
import { ScriptsPanel } from '../request/ScriptsPanel';
import { useScope } from '../request/useScope';
import '../request/request.css';
import { NodeHead } from './NodeHead';
import { SubTabs, type SubTab } from '../../widgets/SubTabs';

function Note({ text }: { text: string }) {
  return (
    <p className="note note-info">
      <Info size={14} aria-hidden="true" />
      <span>{text}</span>
    </p>
  );
}

/** A collection's variables, auth, description and imported scripts. */
export function CollectionView({ tabId }: { tabId: string }) {
  const tab = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x?.kind === 'collection' ? x : undefined;
  });
  const requests = useWorkspace((s) => {
    if (!tab) return 0;
    let n = 0;
    for (const item of Object.values(s.items)) {
      if (item.kind === 'request' && item.collectionId === tab.collectionId) n++;
    }
    return n;
  });
  const scope = useScope(tab?.collectionId ?? null);
  if (!tab) return null;
  const draft = tab.draft;
  const edit = (patch: Partial<CollectionData>) =>
    patchTab(tabId, { draft: { ...currentDraft(tabId), ...patch } });
  const withKey = (draft.variables ?? []).filter((v) => v.key).length;
  const tabs: SubTab[] = [
    {
      id: 'variables',
      label: t('Variables'),
      marker: withKey > 0 ? <span className="panel-count">{withKey}</span> : null,
    },
    { id: 'auth', label: t('Auth') },
    { id: 'description', label: t('Description') },
  ];
  if (hasScripts(draft.scripts)) {
    tabs.push({ id: 'scripts', label: t('Scripts'), marker: <span className="panel-dot" /> });
  }
  const shown = tabs.some((x) => x.id === tab.panel) ? tab.panel! : 'variables';
  return (
    <div className="node-view">
      <NodeHead
        tabId={tabId}
        heading={`${t('Collection')} · ${t('{count} request|{count} requests', { count: requests })}`}
        nameLabel={t('Name')}
      />
      <SubTabs
        tabs={tabs}
        shown={shown}
        onChoose={(panel) => tabsStore.getState().patch(tabId, { panel })}
      />
      <div className="panel-body node-body" role="tabpanel">
        {shown === 'variables' && (
          <div className="panel-stack">
            <Note
              text={t(
                'Collection variables are used by every request in this collection. An active environment overrides them; they override globals.',
              )}
            />
            <KeyValueTable<Variable>
              rows={draft.variables ?? []}
              scope={scope}
              showSecret
              showDescription
              keyPlaceholder={t('Variable')}
              onChange={(variables) => edit({ variables })}
            />
          </div>
        )}
        {shown === 'auth' && (
          <div className="panel-stack">
            <Note text={t('Requests and folders set to “Inherit” use this auth.')} />
            <AuthEditor
              auth={draft.auth}
              scope={scope}
              allowInherit={false}
              onChange={(auth) => edit({ auth })}
            />
          </div>
        )}
        {shown === 'description' && (
          <DocsPanel
            value={draft.description ?? ''}
            placeholder="What is this collection about?"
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

function currentDraft(tabId: string): CollectionData {
  const tab = tabsStore.getState().tabs.find((x) => x.id === tabId) as CollectionTab;
  return tab.draft;
}
