import { Folder, Layers, Plus, SlidersHorizontal, X } from 'lucide-react';
import { t } from '../../i18n';
import { methodBadge, shortMethod } from '../../logic/format';
import { shortcutText } from '../../logic/shortcuts';
import { EnvironmentSelector } from '../environments/EnvironmentSelector';
import { closeTab, newRequestTab } from '../../stores/tabActions';
import { isDirty, tabsStore, useTabs, type Tab } from '../../stores/tabs';
import { UpdateButton } from '../panels/UpdateButton';
import './tabs.css';

function TabIcon({ tab }: { tab: Tab }) {
  if (tab.kind === 'request') {
    const badge = methodBadge(tab.draft.method);
    return <span className={`tab-method method-${badge.tone}`}>{shortMethod(badge.text)}</span>;
  }
  const Icon =
    tab.kind === 'folder' ? Folder : tab.kind === 'collection' ? Layers : SlidersHorizontal;
  return <Icon size={14} className="tab-kind-icon" aria-hidden="true" />;
}

function TabItem({ tabId }: { tabId: string }) {
  const tab = useTabs((s) => s.tabs.find((x) => x.id === tabId));
  const active = useTabs((s) => s.activeId === tabId);
  if (!tab) return null;
  const dirty = isDirty(tab);
  return (
    <div
      role="tab"
      aria-selected={active}
      data-tab-id={tabId}
      className={`tab${active ? ' is-active' : ''}${tab.preview ? ' is-preview' : ''}${dirty ? ' is-dirty' : ''}`}
      title={tab.name}
      onMouseDown={(e) => {
        if (e.button === 0) tabsStore.getState().activate(tabId);
      }}
      onAuxClick={(e) => {
        if (e.button === 1) void closeTab(tabId);
      }}
      onDoubleClick={() => tab.preview && tabsStore.getState().patch(tabId, { preview: false })}
    >
      <TabIcon tab={tab} />
      <span className="tab-name">{tab.name}</span>
      <button
        type="button"
        className="tab-close"
        aria-label={t('Close tab')}
        onMouseDown={(e) => e.stopPropagation()}
        onClick={() => void closeTab(tabId)}
      >
        <span className="tab-dot" aria-hidden="true" />
        <X size={13} className="tab-x" aria-hidden="true" />
      </button>
    </div>
  );
}

/** The row of open tabs above the body; its free space is a window drag region. */
export function TabBar() {
  const ids = useTabs((s) => s.tabs.map((x) => x.id).join(' '));
  const list = ids ? ids.split(' ') : [];
  return (
    <div className="tab-bar drag-region">
      <div className="tab-strip" role="tablist">
        {list.map((id) => (
          <TabItem key={id} tabId={id} />
        ))}
        <button
          type="button"
          className="tab-new"
          title={`${t('New request')} (${shortcutText('new_request')})`}
          aria-label={t('New request')}
          onClick={() => newRequestTab()}
        >
          <Plus size={15} aria-hidden="true" />
        </button>
      </div>
      <UpdateButton />
      <EnvironmentSelector />
    </div>
  );
}
