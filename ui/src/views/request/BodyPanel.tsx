import { editDraft } from '../../stores/tabActions';
import { tabsStore, type RequestTab } from '../../stores/tabs';
import { BodyEditor } from '../../widgets/BodyEditor';
import { forgetEditorStates } from '../../widgets/editor/keptStates';
import { useScope } from './useScope';

const BODY_STATE = 'body:';

// A body's editor state is kept while its tab is open, so switching back to a large body does
// not parse it again; closing the tab lets it go.
tabsStore.subscribe((next, prev) => {
  if (next.tabs === prev.tabs) return;
  const open = new Set(next.tabs.map((tab) => BODY_STATE + tab.id));
  forgetEditorStates((key) => !key.startsWith(BODY_STATE) || open.has(key));
});

/** The body editor on the request's draft. */
export function BodyPanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  return (
    <div className="panel-fill">
      <BodyEditor
        doc={tab.draft}
        scope={scope}
        onChange={(doc) => editDraft(tab.id, () => doc)}
        stateKey={BODY_STATE + tab.id}
      />
    </div>
  );
}
