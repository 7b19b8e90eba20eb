import { Info } from 'lucide-react';
import { t } from '../../i18n';
import type { Scripts } from '../../logic/types';
import { CodeEditor } from '../../widgets/CodeEditor';

/** Imported scripts, read-only: kept with the document, not run. */
export function ScriptsPanel({
  scripts,
  note = 'These scripts were imported with the request. Quenderby keeps them but does not run them yet.',
}: {
  scripts: Scripts;
  note?: string;
}) {
  return (
    <div className="panel-stack">
      <p className="note note-info">
        <Info size={14} aria-hidden="true" />
        <span>{t(note)}</span>
      </p>
      {scripts.prerequest.trim() !== '' && (
        <section className="script-block">
          <h3 className="section-title">{t('Pre-request script')}</h3>
          <CodeEditor
            value={scripts.prerequest}
            language="javascript"
            readOnly
            label={t('Pre-request script')}
          />
        </section>
      )}
      {scripts.test.trim() !== '' && (
        <section className="script-block">
          <h3 className="section-title">{t('Tests')}</h3>
          <CodeEditor value={scripts.test} language="javascript" readOnly label={t('Tests')} />
        </section>
      )}
    </div>
  );
}
