import { useEffect, useRef } from 'react';
import { X } from 'lucide-react';
import { t } from '../../i18n';
import { closeTab } from '../../stores/tabActions';
import { isDirty, tabsStore, useTabs } from '../../stores/tabs';
import { openMenu } from '../../stores/ui';
import { TabIcon } from './TabIcon';
import { tabMenuItems } from './tabMenu';

// The tab being dragged; the drag data itself carries only its name, as plain text.
let draggedId: string | null = null;

/** One open tab: icon, name, close button (a dot while it has unsaved changes). */
export function TabItem({ tabId }: { tabId: string }) {
  // The globals are stored as "Globals" whatever the language; the tab shows them translated.
  const name = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    if (!tab) return '';
    return tab.kind === 'environment' && tab.isGlobal ? t('Globals') : tab.name;
  });
  const preview = useTabs((s) => !!s.tabs.find((x) => x.id === tabId)?.preview);
  const dirty = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab ? isDirty(tab) : false;
  });
  const active = useTabs((s) => s.activeId === tabId);
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const tab = ref.current;
    if (!active || !tab) return;
    // Whether the tab is hidden is learnt once the frame has laid it out: asking the browser to
    // scroll it into view here would lay out, in the task that switched tabs, the whole view the
    // switch has just built.
    const seen = new IntersectionObserver(
      ([entry]) => {
        seen.disconnect();
        if (entry && entry.intersectionRatio < 1) {
          tab.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        }
      },
      { root: tab.parentElement, threshold: 1 },
    );
    seen.observe(tab);
    return () => seen.disconnect();
  }, [active]);

  const classes = ['tab'];
  if (active) classes.push('is-active');
  if (preview) classes.push('is-preview');
  if (dirty) classes.push('is-dirty');

  const indexOf = (id: string | null) => tabsStore.getState().tabs.findIndex((x) => x.id === id);

  return (
    <div
      ref={ref}
      role="tab"
      aria-selected={active}
      data-tab-id={tabId}
      className={classes.join(' ')}
      title={name}
      draggable
      onMouseDown={(e) => {
        if (e.button === 0) tabsStore.getState().activate(tabId);
        // Keeps the middle button from starting the browser's scroll mode.
        if (e.button === 1) e.preventDefault();
      }}
      onAuxClick={(e) => {
        if (e.button === 1) void closeTab(tabId);
      }}
      onDoubleClick={() => {
        if (tabsStore.getState().tabs.find((x) => x.id === tabId)?.preview) {
          tabsStore.getState().patch(tabId, { preview: false });
        }
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        openMenu(e, tabMenuItems(tabsStore.getState().tabs, tabId), { minWidth: 200 });
      }}
      onDragStart={(e) => {
        draggedId = tabId;
        e.dataTransfer.setData('text/plain', name);
        e.dataTransfer.effectAllowed = 'move';
      }}
      onDragEnd={() => {
        draggedId = null;
      }}
      onDragOver={(e) => {
        if (draggedId === null) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = 'move';
      }}
      onDrop={(e) => {
        if (draggedId === null) return;
        e.preventDefault();
        const from = indexOf(draggedId);
        const to = indexOf(tabId);
        draggedId = null;
        if (from >= 0 && to >= 0) tabsStore.getState().move(from, to);
      }}
    >
      <TabIcon tabId={tabId} />
      <span className="tab-name">{name}</span>
      <button
        type="button"
        className="tab-close"
        aria-label={t('Close tab')}
        title={t('Close tab')}
        draggable={false}
        onMouseDown={(e) => e.stopPropagation()}
        onClick={() => void closeTab(tabId)}
      >
        <span className="tab-dot" aria-hidden="true" />
        <X size={13} className="tab-x" aria-hidden="true" />
      </button>
    </div>
  );
}
