import type { ReactNode } from 'react';
import { t } from '../i18n';

/** Title, extra actions and the "Bulk edit" / "Key-value edit" link above a table. */
export function TableToolbar(props: {
  title?: ReactNode;
  actions?: ReactNode;
  /** Which mode is shown; null hides the link. */
  mode: 'table' | 'bulk' | null;
  onToggleMode?: () => void;
}) {
  return (
    <div className="qd-table-toolbar">
      <span className="qd-table-title">{props.title}</span>
      <span className="qd-table-actions">
        {props.actions}
        {props.mode && (
          <button type="button" className="qd-link" onClick={props.onToggleMode}>
            {props.mode === 'table' ? t('Bulk edit') : t('Key-value edit')}
          </button>
        )}
      </span>
    </div>
  );
}
