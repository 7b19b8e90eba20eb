import { mark } from '../i18n';
import type { Timings } from './types';

export type Phase = 'redirect' | 'dns' | 'tcp' | 'tls' | 'wait' | 'download';

export interface PhaseBar {
  phase: Phase;
  label: string;
  ms: number;
  /** Percent of the total where the bar starts. */
  start: number;
  /** Percent of the total the bar covers, ending by 100; 0 draws no bar. */
  width: number;
}

const PHASES: { phase: Phase; label: string }[] = [
  { phase: 'redirect', label: mark('Redirects') },
  { phase: 'dns', label: mark('DNS lookup') },
  { phase: 'tcp', label: mark('TCP connect') },
  { phase: 'tls', label: mark('TLS handshake') },
  { phase: 'wait', label: mark('Waiting (TTFB)') },
  { phase: 'download', label: mark('Download') },
];

/**
 * The rows of the timings chart: each phase starts where the ones before it ended. The redirect
 * row is there only when redirects took time.
 */
export function timingBars(timings: Timings): PhaseBar[] {
  const total = Math.max(timings.total, 0.001);
  let before = 0;
  const bars: PhaseBar[] = [];
  for (const { phase, label } of PHASES) {
    const ms = Math.max(0, timings[phase] ?? 0);
    if (phase === 'redirect' && !(ms > 0)) continue;
    const start = Math.min(100, (before / total) * 100);
    const width = ms > 0 ? Math.max(0, Math.min((ms / total) * 100, 100 - start)) : 0;
    bars.push({ phase, label, ms, start, width });
    before += ms;
  }
  return bars;
}
