import { t } from '../../i18n';
import { shortcutList } from '../../logic/shortcuts';

/** The keys of the most used commands. */
export function ShortcutList() {
  return (
    <dl className="shortcut-list">
      {shortcutList().map((line) => (
        <div key={line.label} className="shortcut-line">
          <dt>{t(line.label)}</dt>
          <dd>
            <kbd className="kbd">{line.keys}</kbd>
          </dd>
        </div>
      ))}
    </dl>
  );
}
