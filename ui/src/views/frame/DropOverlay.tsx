import { FileDown } from 'lucide-react';
import { t } from '../../i18n';
import { useUi } from '../../stores/ui';

/** Covers the window while files are dragged over it. */
export function DropOverlay() {
  const active = useUi((s) => s.dropActive);
  if (!active) return null;
  return (
    <div className="drop-overlay" aria-live="polite">
      <div className="drop-card">
        <FileDown className="drop-icon" size={36} strokeWidth={1.5} aria-hidden="true" />
        <div className="drop-title">{t('Drop to import into Quenderby')}</div>
        <div className="drop-hint">
          {t('Postman collections, environments, folders or a .zip export')}
        </div>
      </div>
    </div>
  );
}
