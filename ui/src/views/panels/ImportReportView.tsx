import { Globe, Layers, Library, TriangleAlert } from 'lucide-react';
import { t } from '../../i18n';
import { environmentsHoldVariables, nothingImported, reportTiles } from '../../logic/importReport';
import { useImport } from '../../stores/importRun';
import { ImportReportTiles } from './ImportReportTiles';
import { ImportWarnings } from './ImportWarnings';

/** What a finished run did: the counts, then each section that has something to say. */
export function ImportReportView() {
  const report = useImport((s) => s.report);
  if (!report) return null;
  const imported = report.collections.length + report.environments.length > 0;
  return (
    <div className="import-report">
      <ImportReportTiles tiles={reportTiles(report)} />

      {nothingImported(report) && (
        <div className="import-nothing" role="note">
          <TriangleAlert size={15} aria-hidden="true" />
          {t('Nothing was imported. See the skipped files below.')}
        </div>
      )}

      {imported && (
        <section className="import-section">
          <h3 className="import-section-title">{t('Imported')}</h3>
          <ul className="import-list">
            {report.collections.map((c) => (
              <li key={c.id} className="import-row">
                <div className="import-row-name">
                  <Library size={14} aria-hidden="true" />
                  <span className="import-name">{c.name}</span>
                  {c.duplicate && (
                    <span className="import-tag">{t('imported before: added as a copy')}</span>
                  )}
                </div>
                <div className="import-row-meta">
                  {[
                    t('{count} request|{count} requests', { count: c.requests }),
                    t('{count} folder|{count} folders', { count: c.folders }),
                    t('{count} variable|{count} variables', { count: c.variables }),
                    `v${c.schema}`,
                  ].join(' · ')}
                </div>
              </li>
            ))}
            {report.environments.map((e) => (
              <li key={e.id + e.source} className="import-row">
                <div className="import-row-name">
                  {e.isGlobal ? (
                    <Globe size={14} aria-hidden="true" />
                  ) : (
                    <Layers size={14} aria-hidden="true" />
                  )}
                  <span className="import-name">{e.isGlobal ? t('Globals') : e.name}</span>
                </div>
                <div className="import-row-meta">
                  {[
                    e.isGlobal ? t('merged into globals') : t('environment'),
                    t('{count} variable|{count} variables', { count: e.variables }),
                  ].join(' · ')}
                </div>
              </li>
            ))}
          </ul>
          {environmentsHoldVariables(report) && (
            <p className="import-note">
              {t('Check secret values: “current values” from Postman are not in exports.')}
            </p>
          )}
        </section>
      )}

      {report.unsupported.length > 0 && (
        <section className="import-section">
          <h3 className="import-section-title">{t('Kept, but not supported yet')}</h3>
          <ul className="import-list">
            {report.unsupported.map((u) => (
              <li key={u.feature} className="import-row">
                <div className="import-row-name">
                  <span className="import-name">{u.feature}</span>
                  <span className="import-count">× {u.count}</span>
                </div>
                <div className="import-row-meta">{u.note}</div>
                {u.examples.length > 0 && (
                  <div className="import-row-meta faint">
                    {t('e.g. {examples}', { examples: u.examples.join('; ') })}
                  </div>
                )}
              </li>
            ))}
          </ul>
        </section>
      )}

      {report.skipped.length > 0 && (
        <section className="import-section">
          <h3 className="import-section-title">{t('Skipped')}</h3>
          <ul className="import-list">
            {report.skipped.map((s, i) => (
              <li key={i} className="import-row">
                <div className="import-row-name">
                  <span className="import-name">{s.source}</span>
                </div>
                <div className="import-row-meta">{s.reason}</div>
              </li>
            ))}
          </ul>
        </section>
      )}

      <ImportWarnings report={report} />
    </div>
  );
}
