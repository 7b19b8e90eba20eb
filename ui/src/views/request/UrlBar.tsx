import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { cancelTab, sendTab } from '../../stores/tabActions';
import { useTabs } from '../../stores/tabs';
import { MethodButton } from './MethodButton';
import { UrlField } from './UrlField';

/** Method, URL and Send (Cancel while a send runs). */
export function UrlBar({ tabId }: { tabId: string }) {
  const sending = useTabs((s) => s.responses[tabId]?.status === 'loading');
  return (
    <div className="url-bar">
      <div className="url-group">
        <MethodButton tabId={tabId} />
        <UrlField tabId={tabId} />
      </div>
      {sending ? (
        <button
          type="button"
          className="btn send-button is-cancel"
          title={t('Cancel the request')}
          onClick={() => cancelTab(tabId)}
        >
          {t('Cancel')}
        </button>
      ) : (
        <button
          type="button"
          className="btn primary send-button"
          title={t('Send ({shortcut})', { shortcut: shortcutText('send') })}
          onClick={() => void sendTab(tabId)}
        >
          {t('Send')}
        </button>
      )}
    </div>
  );
}
