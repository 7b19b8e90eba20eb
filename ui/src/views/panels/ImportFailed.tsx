import { CircleAlert } from 'lucide-react';
import { t } from '../../i18n';
import { importStore, useImport } from '../../stores/importRun';

/** A run that failed as a whole: its error, and the way back to choosing. */
export function ImportFailed() {
  const error = useImport((s) => s.error);
  return (
    <div className="import-failed" role="alert">
      <CircleAlert className="import-failed-icon" size={22} aria-hidden="true" />
      <div className="import-failed-text">
        {t('The import failed: {error}', { error: error ?? '' })}
      </div>
      <button type="button" className="btn primary" onClick={() => importStore.getState().again()}>
        {t('Try again')}
      </button>
    </div>
  );
}
