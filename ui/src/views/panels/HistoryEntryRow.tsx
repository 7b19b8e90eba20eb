import type { CSSProperties } from 'react';
import { t } from '../../i18n';
import type { HistoryEntry } from '../../adapter/types';
import { entryTitle } from '../../logic/historyRules';
import {
  dateTime,
  formatDuration,
  statusTone,
  timeLabel,
  urlWithoutScheme,
} from '../../logic/format';
import { MethodBadge } from '../sidebar/MethodBadge';

export interface HistoryEntryRowProps {
  entry: HistoryEntry;
  index: number;
  /** The keyboard's current row. */
  current: boolean;
  style: CSSProperties;
}

/** One send: method and name (or URL), then status, time taken, time of day and the URL. */
export function HistoryEntryRow({ entry, index, current, style }: HistoryEntryRowProps) {
  const status =
    entry.status !== null && entry.status !== undefined ? (
      <span className={`history-status status-${statusTone(entry.status)}`}>{entry.status}</span>
    ) : entry.error ? (
      <span className="history-status status-error">{t('Error')}</span>
    ) : (
      <span className="history-status">—</span>
    );
  return (
    <div
      className={current ? 'history-row is-current' : 'history-row'}
      role="option"
      aria-selected={current}
      tabIndex={-1}
      data-index={index}
      data-id={entry.id}
      style={style}
      title={`${entry.method} ${entry.url}\n${dateTime(entry.createdAt)}`}
    >
      <div className="history-line">
        <MethodBadge method={entry.method} />
        <span className="history-title">{entryTitle(entry)}</span>
      </div>
      <div className="history-meta">
        {status}
        <span>{formatDuration(entry.durationMs)}</span>
        <span>{timeLabel(entry.createdAt)}</span>
        {entry.name && <span className="history-url">{urlWithoutScheme(entry.url)}</span>}
      </div>
    </div>
  );
}
