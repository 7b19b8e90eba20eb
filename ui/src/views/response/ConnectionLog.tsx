import { t } from '../../i18n';
import type { LogLine } from '../../logic/types';

const MARKS: Record<string, string> = { out: '>', in: '<' };

/** The transfer's protocol log, one line per entry, marked by direction. */
export function ConnectionLog({ log, truncated }: { log: LogLine[]; truncated: boolean }) {
  return (
    <pre className="conn-log mono">
      {log.map((line, i) => (
        <div key={i} className={`log-${MARKS[line.kind] ? line.kind : 'info'}`}>
          {`${MARKS[line.kind] ?? '*'} ${line.text}`}
        </div>
      ))}
      {truncated && <div className="log-cut">{t('… the log was cut')}</div>}
    </pre>
  );
}
