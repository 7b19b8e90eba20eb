import { t } from '../../i18n';
import { authChainFor } from '../../logic/authChain';
import {
  authBadge,
  countRows,
  shownPanel,
  visiblePanels,
  type RequestPanelId,
} from '../../logic/requestView';
import { editDraft } from '../../stores/tabActions';
import { tabsStore } from '../../stores/tabs';
import { useWorkspace } from '../../stores/workspace';
import { AuthPanel } from './AuthPanel';
import { BodyPanel } from './BodyPanel';
import { DocsPanel } from './DocsPanel';
import { HeadersPanel } from './HeadersPanel';
import { ParamsPanel } from './ParamsPanel';
import { ScriptsPanel } from './ScriptsPanel';
import { SettingsPanel } from './SettingsPanel';
import { useRequestTab } from './useRequestTab';
import { SubTabs } from '../../widgets/SubTabs';

const LABELS: Record<RequestPanelId, string> = {
  params: 'Params',
  auth: 'Auth',
  headers: 'Headers',
  body: 'Body',
  scripts: 'Scripts',
  settings: 'Settings',
  docs: 'Docs',
};

/** The sub-tab row of a request and the chosen panel. */
export function RequestPanels({ tabId }: { tabId: string }) {
  const tab = useRequestTab(tabId);
  const items = useWorkspace((s) => s.items);
  const collections = useWorkspace((s) => s.collections);
  const shown = tab ? shownPanel(tab.draft, tab.panel) : null;
  if (!tab || !shown) return null;
  const draft = tab.draft;
  const panels = visiblePanels(draft);
  const chain = authChainFor(tab.collectionId, tab.parentId, items, collections);

  const marker = (p: RequestPanelId) => {
    switch (p) {
      case 'params': {
        const n = countRows(draft.params);
        return n > 0 ? <span className="panel-count">{n}</span> : null;
      }
      case 'headers': {
        const n = countRows(draft.headers);
        return n > 0 ? <span className="panel-count">{n}</span> : null;
      }
      case 'auth': {
        const badge = authBadge(draft.auth, chain);
        return badge ? <span className="panel-badge">{t(badge)}</span> : null;
      }
      case 'body':
        return draft.body?.mode && draft.body.mode !== 'none' ? (
          <span className="panel-dot" aria-hidden="true" />
        ) : null;
      case 'scripts':
        return <span className="panel-dot" aria-hidden="true" />;
      case 'docs':
        return draft.description?.trim() ? <span className="panel-dot" aria-hidden="true" /> : null;
      default:
        return null;
    }
  };

  // Patching the panel alone keeps a preview tab a preview: choosing a panel is not an edit.
  const choose = (p: RequestPanelId) => tabsStore.getState().patch(tabId, { panel: p });

  return (
    <div className="request-panels">
      <SubTabs
        tabs={panels.map((p) => ({ id: p, label: t(LABELS[p]), marker: marker(p) }))}
        shown={shown}
        onChoose={choose}
      />
      <div className="panel-body" role="tabpanel">
        {shown === 'params' && <ParamsPanel tab={tab} />}
        {shown === 'auth' && <AuthPanel tab={tab} chain={chain} />}
        {shown === 'headers' && <HeadersPanel tab={tab} />}
        {shown === 'body' && <BodyPanel tab={tab} />}
        {shown === 'scripts' && <ScriptsPanel scripts={draft.scripts} />}
        {shown === 'settings' && <SettingsPanel tab={tab} />}
        {shown === 'docs' && (
          <DocsPanel
            value={draft.description}
            onChange={(description) => editDraft(tabId, (d) => ({ ...d, description }))}
          />
        )}
      </div>
    </div>
  );
}
