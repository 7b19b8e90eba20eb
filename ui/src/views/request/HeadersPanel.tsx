import { t } from '../../i18n';
import type { KeyValue } from '../../logic/types';
import { editDraft } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { AutoHeaders } from './AutoHeaders';
import { KeyValueTable } from './placeholders';
import { usePrepared } from './usePrepared';
import { useScope } from './useScope';

/** The request's own headers, then the ones the preparation adds and its warnings. */
export function HeadersPanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  const prepared = usePrepared(tab);
  return (
    <div className="panel-stack">
      <KeyValueTable<KeyValue>
        title={t('Headers')}
        rows={tab.draft.headers ?? []}
        scope={scope}
        showDescription
        onChange={(rows) => editDraft(tab.id, (d) => ({ ...d, headers: rows }))}
      />
      {prepared && <AutoHeaders prepared={prepared} />}
    </div>
  );
}
