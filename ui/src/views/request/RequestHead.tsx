import { Copy, Ellipsis, Link, LocateFixed, Terminal } from 'lucide-react';
import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { copyText } from '../frame/clipboard';
import { copyTabAsCurl, saveAsCopy, saveTab, showInSidebar } from '../../stores/tabActions';
import { isDirty, tabById, useTabs } from '../../stores/tabs';
import { openMenu, toast, type MenuItem } from '../../stores/ui';
import { Breadcrumbs } from './Breadcrumbs';
import { NameField } from './NameField';
import { UndefinedChip } from './UndefinedChip';
import { useRequestTab } from './useRequestTab';

async function copyUrl(tabId: string) {
  const tab = tabById(tabId);
  if (tab?.kind !== 'request') return;
  if (await copyText(tab.draft.url)) toast(t('URL copied'), 'success');
}

function openMoreMenu(el: HTMLElement, tabId: string) {
  const tab = tabById(tabId);
  if (tab?.kind !== 'request') return;
  const items: MenuItem[] = [
    {
      label: t('Copy as cURL'),
      icon: Terminal,
      shortcut: shortcutText('copy_curl'),
      onSelect: () => void copyTabAsCurl(tabId),
    },
    {
      label: t('Copy URL'),
      icon: Link,
      onSelect: () => void copyUrl(tabId),
    },
  ];
  if (tab.itemId !== null) {
    const itemId = tab.itemId;
    items.push(
      { kind: 'separator' },
      { label: t('Show in sidebar'), icon: LocateFixed, onSelect: () => showInSidebar(itemId) },
      { label: t('Save as a copy'), icon: Copy, onSelect: () => void saveAsCopy(tabId) },
    );
  }
  const r = el.getBoundingClientRect();
  openMenu(r, items, { minWidth: 220, align: 'right', x: r.right });
}

/** Where the request lives, its name, and the save and More buttons. */
export function RequestHead({ tabId }: { tabId: string }) {
  const tab = useRequestTab(tabId);
  const dirty = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x ? isDirty(x) : false;
  });
  if (!tab) return null;
  const unsaved = tab.itemId === null;
  return (
    <header className="request-head">
      <div className="request-head-left">
        <Breadcrumbs collectionId={tab.collectionId} parentId={tab.parentId} unsaved={unsaved} />
        <NameField tabId={tabId} name={tab.name} />
      </div>
      <div className="request-head-right">
        <UndefinedChip tabId={tabId} />
        <button
          type="button"
          className={`btn ${dirty || unsaved ? 'primary' : ''}`}
          title={t('Save ({shortcut})', { shortcut: shortcutText('save') })}
          onClick={() => void saveTab(tabId)}
        >
          {unsaved ? t('Save to…') : t('Save')}
        </button>
        <button
          type="button"
          className="icon-btn"
          aria-label={t('More')}
          title={t('More')}
          onClick={(e) => openMoreMenu(e.currentTarget, tabId)}
        >
          <Ellipsis size={16} aria-hidden="true" />
        </button>
      </div>
    </header>
  );
}
