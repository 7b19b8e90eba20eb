import { Search } from 'lucide-react';
import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { uiStore } from '../../stores/ui';

/** Opens the search palette; looks like a field so the shortcut is discovered. */
export function SearchButton() {
  return (
    <button
      type="button"
      className="sidebar-search"
      onClick={() => uiStore.getState().set({ paletteOpen: true })}
    >
      <Search size={14} aria-hidden="true" />
      <span className="sidebar-search-label">{t('Search requests')}</span>
      <kbd className="kbd">{shortcutText('search')}</kbd>
    </button>
  );
}
