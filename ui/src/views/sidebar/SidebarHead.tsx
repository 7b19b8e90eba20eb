import { Download, FilePlus, Layers, Library, Plus } from 'lucide-react';
import { api } from '../../adapter';
import { t } from '../../i18n';
import { runCommand } from '../../logic/commands';
import { shortcutText } from '../../logic/shortcuts';
import { openMenu, uiStore } from '../../stores/ui';
import { PreviewTrafficLights } from '../frame/PreviewTrafficLights';

function openNewMenu(e: React.MouseEvent<HTMLButtonElement>) {
  openMenu(
    e.currentTarget.getBoundingClientRect(),
    [
      {
        label: t('New request'),
        icon: FilePlus,
        shortcut: shortcutText('new_request'),
        onSelect: () => runCommand('new_request'),
      },
      {
        label: t('New collection'),
        icon: Library,
        shortcut: shortcutText('new_collection'),
        onSelect: () => runCommand('new_collection'),
      },
      {
        label: t('New environment'),
        icon: Layers,
        onSelect: () => runCommand('new_environment'),
      },
    ],
    { minWidth: 220 },
  );
}

/** The top of the sidebar: a window drag region with the New menu and the import button. */
export function SidebarHead() {
  const importTip = `${t('Import from Postman')} (${shortcutText('import')})`;
  return (
    <div className="sidebar-head drag-region">
      {!api().isDesktop && <PreviewTrafficLights />}
      <div className="sidebar-head-actions">
        <button
          type="button"
          className="btn sm sidebar-new"
          aria-haspopup="menu"
          onClick={openNewMenu}
        >
          <Plus size={14} aria-hidden="true" />
          <span>{t('New')}</span>
        </button>
        <button
          type="button"
          className="icon-btn"
          aria-label={t('Import from Postman')}
          title={importTip}
          onClick={() => uiStore.getState().set({ importOpen: true })}
        >
          <Download size={15} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
