import { X } from 'lucide-react';
import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { closeTabs } from '../../stores/tabActions';
import { isDirty, type Tab } from '../../stores/tabs';
import type { MenuItem } from '../../stores/ui';

/** The tabs each closing mode of a tab's menu closes, in tab order. */
export function closingLists(tabs: readonly Tab[], tabId: string) {
  const at = tabs.findIndex((x) => x.id === tabId);
  const ids = tabs.map((x) => x.id);
  return {
    close: at < 0 ? [] : [tabId],
    others: ids.filter((id) => id !== tabId),
    right: at < 0 ? [] : ids.slice(at + 1),
    saved: tabs.filter((x) => !isDirty(x)).map((x) => x.id),
    all: ids,
  };
}

/**
 * The menu of a tab. The lists are taken now, when the menu opens; choosing one closes its tabs
 * one after another and stops at the first the user keeps open.
 */
export function tabMenuItems(tabs: readonly Tab[], tabId: string): MenuItem[] {
  const lists = closingLists(tabs, tabId);
  const action = (label: string, ids: string[], extra: Partial<MenuItem> = {}): MenuItem => ({
    label,
    disabled: ids.length === 0,
    onSelect: () => void closeTabs(ids),
    ...extra,
  });
  return [
    action(t('Close'), lists.close, { icon: X, shortcut: shortcutText('close_tab') }),
    action(t('Close others'), lists.others),
    action(t('Close tabs to the right'), lists.right),
    action(t('Close saved tabs'), lists.saved),
    { kind: 'separator' },
    action(t('Close all'), lists.all),
  ];
}
