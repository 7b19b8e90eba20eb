import { mark, t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import { LayoutSwitch } from './LayoutSwitch';

const HINTS: { command: string; text: string }[] = [
  { command: 'send', text: mark('Send the request') },
  { command: 'save', text: mark('Save') },
  { command: 'focus_url', text: mark('Edit the URL') },
  { command: 'search', text: mark('Find any request') },
  { command: 'copy_curl', text: mark('Copy as cURL') },
];

/** The pane before the first send: what the keyboard can do from here. */
export function ResponseHints() {
  return (
    <div className="resp">
      <div className="resp-bar">
        <span className="resp-label">{t('Response')}</span>
        <span className="resp-bar-fill" />
        <LayoutSwitch />
      </div>
      <div className="resp-hints">
        <ul>
          {HINTS.map((hint) => (
            <li key={hint.command}>
              <kbd>{shortcutText(hint.command)}</kbd>
              <span>{t(hint.text)}</span>
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
