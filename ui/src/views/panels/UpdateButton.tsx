import { ArrowDownToLine } from 'lucide-react';
import { t } from '../../i18n';
import { updateButtonTitle } from '../../logic/updateRules';
import { updateStore, useUpdate } from '../../stores/update';
import './update.css';

/** Shown in the tab bar while a downloaded update waits; a click restarts into it. */
export function UpdateButton() {
  const status = useUpdate((s) => s.status);
  if (status.state !== 'ready') return null;
  return (
    <button
      type="button"
      className="update-button"
      title={updateButtonTitle(status, t) ?? undefined}
      onClick={() => void updateStore.getState().install()}
    >
      <ArrowDownToLine size={13} aria-hidden="true" />
      {t('Update')}
    </button>
  );
}
