import { useState } from 'react';
import { formatDuration } from '../../logic/format';
import type { Timings } from '../../logic/types';
import { TimingsChart } from './TimingsChart';

/** The total time; hovering or focusing it shows the timings chart. */
export function TotalTime({ timings }: { timings: Timings }) {
  const [open, setOpen] = useState(false);
  return (
    <span
      className="resp-total"
      tabIndex={0}
      onMouseEnter={() => setOpen(true)}
      onMouseLeave={() => setOpen(false)}
      onFocus={() => setOpen(true)}
      onBlur={() => setOpen(false)}
    >
      <span className="mono">{formatDuration(timings.total)}</span>
      {open && (
        <span className="resp-popover" role="tooltip">
          <TimingsChart timings={timings} />
        </span>
      )}
    </span>
  );
}
