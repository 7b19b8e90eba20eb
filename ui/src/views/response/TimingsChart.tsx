import { t } from '../../i18n';
import { formatDuration } from '../../logic/format';
import { timingBars } from '../../logic/timingsChart';
import type { Timings } from '../../logic/types';

/** One row per phase: its label, a bar placed on the total's scale, and its duration. */
export function TimingsChart({ timings }: { timings: Timings }) {
  return (
    <div className="timings">
      {timingBars(timings).map((bar) => (
        <div className="timings-row" key={bar.phase}>
          <span className="timings-label">{t(bar.label)}</span>
          <span className="timings-track">
            {bar.ms > 0 && (
              <span
                className={`timings-bar phase-${bar.phase}`}
                style={{ left: `${bar.start}%`, width: `max(2px, ${bar.width}%)` }}
              />
            )}
          </span>
          <span className="timings-ms mono">{formatDuration(bar.ms)}</span>
        </div>
      ))}
      <div className="timings-row timings-total">
        <span className="timings-label">{t('Total')}</span>
        <span className="timings-track" />
        <span className="timings-ms mono">{formatDuration(timings.total)}</span>
      </div>
    </div>
  );
}
