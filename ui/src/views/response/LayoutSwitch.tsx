import { Columns2, Rows2 } from 'lucide-react';
import { t } from '../../i18n';
import { settingsStore, useSettings } from '../../stores/settings';

/** Moves the response beside or below the request; ends every top bar of the pane. */
export function LayoutSwitch() {
  const layout = useSettings((s) => s.layout);
  const label =
    layout === 'stack'
      ? t('Show the response beside the request')
      : t('Show the response below the request');
  return (
    <button
      type="button"
      className="icon-button resp-layout"
      title={label}
      aria-label={label}
      onClick={() =>
        settingsStore.getState().update({ layout: layout === 'stack' ? 'side' : 'stack' })
      }
    >
      {layout === 'stack' ? <Columns2 size={15} /> : <Rows2 size={15} />}
    </button>
  );
}
