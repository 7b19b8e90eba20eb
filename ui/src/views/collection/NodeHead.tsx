import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { patchTab, saveTab } from '../../stores/tabActions';
import { isDirty, useTabs } from '../../stores/tabs';

/** Head of a collection or folder tab: heading, the name (patched as typed) and Save. */
export function NodeHead({
  tabId,
  heading,
  nameLabel,
}: {
  tabId: string;
  heading: string;
  nameLabel: string;
}) {
  const name = useTabs((s) => s.tabs.find((x) => x.id === tabId)?.name ?? '');
  const dirty = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x ? isDirty(x) : false;
  });
  return (
    <header className="node-head">
      <div className="node-head-left">
        <span className="node-heading">{heading}</span>
        <input
          className="name-field node-name"
          aria-label={nameLabel}
          value={name}
          spellCheck={false}
          onChange={(e) => patchTab(tabId, { name: e.target.value })}
        />
      </div>
      <button
        type="button"
        className={`btn ${dirty ? 'primary' : ''}`}
        disabled={!dirty}
        title={t('Save ({shortcut})', { shortcut: shortcutText('save') })}
        onClick={() => void saveTab(tabId)}
      >
        {t('Save')}
      </button>
    </header>
  );
}
