import { TriangleAlert } from 'lucide-react';
import { t } from '../../i18n';
import { uiStore } from '../../stores/ui';
import { usePrepared } from './usePrepared';
import { useRequestTab } from './useRequestTab';

/** "{count} undefined": the variables the request uses that nothing defines; opens "Define variables". */
export function UndefinedChip({ tabId }: { tabId: string }) {
  const tab = useRequestTab(tabId);
  const prepared = usePrepared(tab);
  const names = prepared?.unresolved ?? [];
  if (!tab || names.length === 0) return null;
  const count = names.length;
  const listed = names.map((n) => `{{${n}}}`).join(', ');
  return (
    <button
      type="button"
      className="undefined-chip"
      title={t('Not defined: {names}. Click to define.|Not defined: {names}. Click to define.', {
        count,
        names: listed,
      })}
      onClick={() =>
        uiStore.getState().set({
          defineVars: {
            names: names.map((name) => ({ name })),
            collectionId: tab.collectionId,
            source: t('used in this request'),
          },
        })
      }
    >
      <TriangleAlert size={13} aria-hidden="true" />
      {t('{count} undefined|{count} undefined', { count })}
    </button>
  );
}
