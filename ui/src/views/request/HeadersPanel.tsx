import type { KeyValue } from '../../logic/types';
import { HEADER_NAMES } from '../../logic/variableHints';
import { editDraft } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { AutoHeaders } from './AutoHeaders';
import { KeyValueTable } from '../../widgets/KeyValueTable';
import { usePrepared } from './usePrepared';
import { useScope } from './useScope';

/** The request's own headers, then the ones the preparation adds and its warnings. */
export function HeadersPanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  const prepared = usePrepared(tab);
  return (
    <div className="panel-stack">
      <KeyValueTable<KeyValue>
        rows={tab.draft.headers ?? []}
        scope={scope}
        showDescription
        keyCompletions={HEADER_NAMES}
        onChange={(rows) => editDraft(tab.id, (d) => ({ ...d, headers: rows }))}
      />
      {prepared && <AutoHeaders prepared={prepared} />}
    </div>
  );
}
