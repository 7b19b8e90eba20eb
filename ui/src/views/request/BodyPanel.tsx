import { editDraft } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { BodyEditor } from '../../widgets/BodyEditor';
import { useScope } from './useScope';

/** The body editor on the request's draft. */
export function BodyPanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  return (
    <div className="panel-fill">
      <BodyEditor doc={tab.draft} scope={scope} onChange={(doc) => editDraft(tab.id, () => doc)} />
    </div>
  );
}
