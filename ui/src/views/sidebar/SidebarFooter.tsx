import { useMemo } from 'react';
import { Settings } from 'lucide-react';
import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { requestCounts } from '../../logic/tree';
import { uiStore } from '../../stores/ui';
import { useWorkspace } from '../../stores/workspace';

/** Counts of the whole workspace and the settings button. */
export function SidebarFooter() {
  const collections = useWorkspace((s) => s.collectionOrder.length);
  const items = useWorkspace((s) => s.items);
  const requests = useMemo(() => {
    let n = 0;
    for (const count of Object.values(requestCounts(items))) n += count;
    return n;
  }, [items]);
  const tip = `${t('Settings')} (${shortcutText('settings')})`;
  return (
    <div className="sidebar-foot">
      <span className="sidebar-counts" data-testid="sidebar-counts">
        {t('{count} collection|{count} collections', { count: collections })}
        {' · '}
        {t('{count} request|{count} requests', { count: requests })}
      </span>
      <button
        type="button"
        className="icon-btn"
        aria-label={t('Settings')}
        title={tip}
        onClick={() => uiStore.getState().set({ settingsOpen: true })}
      >
        <Settings size={15} aria-hidden="true" />
      </button>
    </div>
  );
}
