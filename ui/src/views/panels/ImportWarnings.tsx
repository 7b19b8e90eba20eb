import { useState } from 'react';
import { ChevronRight, TriangleAlert } from 'lucide-react';
import { t } from '../../i18n';
import type { ImportReport } from '../../adapter/types';
import { warningCount, warningPlace } from '../../logic/importReport';

/** The report's warnings: a toggle counting every warning, listed ones and left-out ones. */
export function ImportWarnings({ report }: { report: ImportReport }) {
  const [open, setOpen] = useState(false);
  const count = warningCount(report);
  if (count === 0) return null;
  return (
    <section className="import-section import-warnings">
      <button
        type="button"
        className="import-warnings-toggle"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <ChevronRight className="import-chevron" size={14} aria-hidden="true" />
        <TriangleAlert className="import-warn-icon" size={14} aria-hidden="true" />
        {t('{count} warning|{count} warnings', { count })}
      </button>
      {open && (
        <ul className="import-list import-warning-list">
          {report.warnings.map((w, i) => (
            <li key={i} className="import-row">
              <div className="import-row-name">{warningPlace(w)}</div>
              <div className="import-row-meta">{w.message}</div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
