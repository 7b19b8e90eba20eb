import { ClipboardPaste, FileUp, FolderOpen, Files } from 'lucide-react';
import { t } from '../../i18n';
import { pasteReady } from '../../logic/importReport';
import { importStore, useImport } from '../../stores/importRun';

/** The start of an import: the drop area, the three ways to choose, pasted text and the help. */
export function ImportChoose() {
  const pasteOpen = useImport((s) => s.pasteOpen);
  const pasteText = useImport((s) => s.pasteText);
  const store = importStore.getState;

  return (
    <div className="import-choose">
      <div className="import-drop">
        <FileUp className="import-drop-icon" size={30} strokeWidth={1.5} aria-hidden="true" />
        <div className="import-drop-title">
          {t('Drop Postman files, folders or a .zip export here')}
        </div>
        <div className="import-drop-hint">
          {t(
            'Collections v2.0 and v2.1, environments, globals and the full data export. The type is detected by content.',
          )}{' '}
          {t('OpenAPI descriptions (JSON or YAML) and HAR captures become collections too.')}
        </div>
        <div className="import-drop-actions">
          <button type="button" className="btn" onClick={() => void store().chooseFiles()}>
            <Files size={14} aria-hidden="true" />
            {t('Choose files…')}
          </button>
          <button type="button" className="btn" onClick={() => void store().chooseFolder()}>
            <FolderOpen size={14} aria-hidden="true" />
            {t('Choose a folder…')}
          </button>
          <button
            type="button"
            className={pasteOpen ? 'btn active' : 'btn'}
            aria-pressed={pasteOpen}
            onClick={() => store().set({ pasteOpen: !pasteOpen })}
          >
            <ClipboardPaste size={14} aria-hidden="true" />
            {t('Paste JSON')}
          </button>
        </div>
      </div>

      {pasteOpen && (
        <div className="import-paste">
          <textarea
            className="input mono import-paste-text"
            aria-label={t('Paste JSON')}
            placeholder='{"info": {...}, "item": [...]}'
            spellCheck={false}
            value={pasteText}
            autoFocus
            onChange={(e) => store().set({ pasteText: e.target.value })}
          />
          <div className="import-paste-actions">
            <button
              type="button"
              className="btn primary"
              disabled={!pasteReady(pasteText)}
              onClick={() => void store().runText(pasteText)}
            >
              {t('Import the pasted JSON')}
            </button>
          </div>
        </div>
      )}

      <section className="import-help">
        <h3 className="import-help-title">{t('How to get the data out of Postman')}</h3>
        <ul className="import-help-list">
          <li>
            <strong>{t('Everything at once:')}</strong>{' '}
            {t(
              'Postman → Settings → Data → Export Data. Postman e-mails a link to a .zip. Drop the .zip here as is.',
            )}
          </li>
          <li>
            <strong>{t('One collection:')}</strong>{' '}
            {t('“…” next to the collection → Export → Collection v2.1.')}
          </li>
          <li>
            <strong>{t('Environments:')}</strong> {t('Environments → “…” next to one → Export.')}
          </li>
        </ul>
        <p className="import-help-note">
          {t(
            'Values that Postman keeps only on your computer (“current values”) are not in exports. Check secrets after the import.',
          )}
        </p>
      </section>
    </div>
  );
}
