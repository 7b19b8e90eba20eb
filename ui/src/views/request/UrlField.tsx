import { useEffect, useState } from 'react';
import { t } from '../../i18n';
import { withUrl } from '../../logic/params';
import { editDraft, pasteCurl, sendTab } from '../../stores/tabActions';
import { tabsStore, useTabs } from '../../stores/tabs';
import { useUi } from '../../stores/ui';
import { VariableInput } from '../../widgets/VariableInput';
import { useScope } from './useScope';

// How fresh a focus request must be to move focus: an old one must not steal it on tab switch.
const FOCUS_WINDOW_MS = 1500;

/** The URL as a single line; Enter sends, a curl command pasted here becomes the request. */
export function UrlField({ tabId }: { tabId: string }) {
  const url = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab?.kind === 'request' ? tab.draft.url : '';
  });
  const collectionId = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab?.kind === 'request' ? tab.collectionId : null;
  });
  const scope = useScope(collectionId);
  const focusUrl = useUi((s) => s.focusUrl);
  const [focusKey, setFocusKey] = useState(0);

  useEffect(() => {
    if (!focusUrl || Date.now() - focusUrl > FOCUS_WINDOW_MS) return;
    if (tabsStore.getState().activeId !== tabId) return;
    setFocusKey(focusUrl);
  }, [focusUrl, tabId]);

  return (
    <VariableInput
      className="url-field mono"
      value={url}
      scope={scope}
      placeholder={t('Enter a URL or paste a cURL command')}
      label={t('Request URL')}
      focusKey={focusKey}
      onChange={(next) => editDraft(tabId, (d) => (d.url === next ? d : withUrl(d, next)))}
      onEnter={() => void sendTab(tabId)}
      onPaste={(text) => pasteCurl(tabId, text)}
    />
  );
}
