import { ChevronDown } from 'lucide-react';
import { t } from '../../i18n';
import { METHODS, methodBadge } from '../../logic/format';
import { customMethod } from '../../logic/requestView';
import { editDraft } from '../../stores/tabActions';
import { tabById, useTabs } from '../../stores/tabs';
import { openMenu, prompt, type MenuItem } from '../../stores/ui';
import { methodMark } from './methodMark';

function setMethod(tabId: string, method: string) {
  editDraft(tabId, (d) => (d.method === method ? d : { ...d, method }));
}

async function askCustomMethod(tabId: string) {
  const tab = tabById(tabId);
  if (tab?.kind !== 'request') return;
  const current = (tab.draft.method || 'GET').toUpperCase();
  const answer = await prompt({
    title: t('Custom method'),
    label: t('HTTP method'),
    value: (METHODS as readonly string[]).includes(current) ? '' : current,
    placeholder: 'PURGE',
    okLabel: t('Use'),
  });
  const method = answer === null ? '' : customMethod(answer);
  if (method) setMethod(tabId, method);
}

/** The draft's method in its colour; opens the method menu. */
export function MethodButton({ tabId }: { tabId: string }) {
  const method = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab?.kind === 'request' ? tab.draft.method : 'GET';
  });
  const badge = methodBadge(method);
  const open = (el: HTMLElement) => {
    const items: MenuItem[] = METHODS.map((m) => ({
      label: m,
      checked: m === badge.text,
      icon: methodMark(m),
      onSelect: () => setMethod(tabId, m),
    }));
    items.push(
      { kind: 'separator' },
      { label: t('Custom method…'), onSelect: () => void askCustomMethod(tabId) },
    );
    openMenu(el.getBoundingClientRect(), items, { minWidth: 180 });
  };
  return (
    <button
      type="button"
      className={`method-button method-${badge.tone}`}
      aria-haspopup="menu"
      aria-label={t('HTTP method')}
      onClick={(e) => open(e.currentTarget)}
    >
      <span className="method-text">{badge.text}</span>
      <ChevronDown size={13} aria-hidden="true" />
    </button>
  );
}
