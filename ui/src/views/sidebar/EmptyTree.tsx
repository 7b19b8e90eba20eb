import { FolderPlus } from 'lucide-react';
import { t } from '../../i18n';

/** What the collections section shows while there is no collection. */
export function EmptyTree() {
  return (
    <div className="tree-empty">
      <FolderPlus className="tree-empty-icon" size={28} aria-hidden="true" />
      <div className="tree-empty-title">{t('No collections yet')}</div>
      <div className="tree-empty-text">
        {t('Import your Postman collections or create a new one.')}
      </div>
    </div>
  );
}
