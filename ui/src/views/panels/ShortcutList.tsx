import { isApple, t } from '../../i18n';
import { shortcutLines } from '../../logic/settingsRules';

/** The keys of the most used commands. */
export function ShortcutList() {
  return (
    <dl className="shortcut-list">
      {shortcutLines(isApple()).map((line) => (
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
