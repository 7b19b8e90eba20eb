import { t } from '../../i18n';
import { withParams } from '../../logic/params';
import type { KeyValue } from '../../logic/types';
import { editDraft } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { KeyValueTable } from '../../widgets/KeyValueTable';
import { useScope } from './useScope';

/** Query parameters (kept in step with the URL) and the path variables of the URL. */
export function ParamsPanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  const pathVariables = tab.draft.pathVariables ?? [];
  return (
    <div className="panel-stack">
      <KeyValueTable<KeyValue>
        title={t('Query parameters')}
        rows={tab.draft.params ?? []}
        scope={scope}
        showDescription
        onChange={(rows) => editDraft(tab.id, (d) => withParams(d, rows))}
      />
      {pathVariables.length > 0 && (
        <KeyValueTable<KeyValue>
          title={t('Path variables')}
          rows={pathVariables}
          scope={scope}
          showDescription
          fixedKeys
          bulk={false}
          onChange={(rows) => editDraft(tab.id, (d) => ({ ...d, pathVariables: rows }))}
        />
      )}
    </div>
  );
}
