import { useEffect, useRef } from 'react';
import { t } from '../../i18n';
import { looksLikeCurl, parseCurl } from '../../logic/curl';
import { withUrl } from '../../logic/params';
import { editDraft, sendTab } from '../../stores/tabActions';
import { tabsStore, useTabs } from '../../stores/tabs';
import { toast, useUi } from '../../stores/ui';

/**
 * A pasted curl command replaces the draft (keeping its description, scripts and examples);
 * true when it did, so the paste itself is dropped.
 */
export function pasteCurl(tabId: string, text: string): boolean {
  if (!looksLikeCurl(text)) return false;
  const doc = parseCurl(text);
  if (!doc) return false;
  editDraft(tabId, (d) => ({
    ...doc,
    description: d.description,
    scripts: d.scripts,
    examples: d.examples,
  }));
  toast(t('Imported from cURL'), 'success');
  return true;
}

// How fresh a focus request must be to move focus: an old one must not steal it on tab switch.
const FOCUS_WINDOW_MS = 1500;

/** The URL as a single line; Enter sends, a curl command pasted here becomes the request. */
export function UrlField({ tabId }: { tabId: string }) {
  const url = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab?.kind === 'request' ? tab.draft.url : '';
  });
  const focusUrl = useUi((s) => s.focusUrl);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!focusUrl || Date.now() - focusUrl > FOCUS_WINDOW_MS) return;
    if (tabsStore.getState().activeId !== tabId) return;
    input.current?.focus();
    input.current?.select();
  }, [focusUrl, tabId]);

  return (
    <input
      ref={input}
      className="url-input mono"
      data-testid="url-input"
      aria-label={t('Request URL')}
      placeholder={t('Enter a URL or paste a cURL command')}
      spellCheck={false}
      autoComplete="off"
      value={url}
      onChange={(e) => {
        const next = e.target.value.replace(/\r?\n/g, ' ');
        editDraft(tabId, (d) => (d.url === next ? d : withUrl(d, next)));
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && !e.metaKey && !e.ctrlKey) {
          e.preventDefault();
          void sendTab(tabId);
        }
      }}
      onPaste={(e) => {
        const text = e.clipboardData.getData('text/plain');
        if (pasteCurl(tabId, text)) e.preventDefault();
      }}
    />
  );
}
