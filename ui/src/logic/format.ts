import { currentLanguage, dateLocale, t } from '../i18n';
import { stripScheme } from './url';

const MISSING = '—';

const isMissing = (n: number | null | undefined): n is null | undefined =>
  n === null || n === undefined || Number.isNaN(n);

/** Russian writes the decimal separator as a comma. */
export function localizeNumber(text: string): string {
  return currentLanguage() === 'ru' ? text.replace('.', ',') : text;
}

const SIZE_UNITS = ['{size} KB', '{size} MB', '{size} GB'];

export function formatSize(bytes: number | null | undefined): string {
  if (isMissing(bytes)) return MISSING;
  if (bytes < 1024) return t('{size} B', { size: localizeNumber(String(bytes)) });
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  const text =
    value < 10 ? value.toFixed(2) : value < 100 ? value.toFixed(1) : String(Math.round(value));
  return t(SIZE_UNITS[unit], { size: localizeNumber(text) });
}

export function formatDuration(ms: number | null | undefined): string {
  if (isMissing(ms)) return MISSING;
  if (ms < 1) return t('{time} ms', { time: localizeNumber(ms.toFixed(2)) });
  if (ms < 10) return t('{time} ms', { time: localizeNumber(ms.toFixed(1)) });
  if (ms < 1000) return t('{time} ms', { time: String(Math.round(ms)) });
  if (ms < 60_000) {
    const s = ms / 1000;
    return t('{time} s', { time: localizeNumber(s < 10 ? s.toFixed(2) : s.toFixed(1)) });
  }
  // Rounded as a whole so 119.6 s reads "2 min 0 s", never "1 min 60 s".
  const seconds = Math.round(ms / 1000);
  return t('{min} min {sec} s', { min: Math.floor(seconds / 60), sec: seconds % 60 });
}

const DAY_MS = 86_400_000;

function startOfDay(ms: number): number {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

/** "Today", "Yesterday" or the date with its weekday, by local calendar days. */
export function dayLabel(ms: number, now: number = Date.now()): string {
  const days = Math.round((startOfDay(now) - startOfDay(ms)) / DAY_MS);
  if (days === 0) return t('Today');
  if (days === 1) return t('Yesterday');
  return new Date(ms).toLocaleDateString(dateLocale(), {
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    ...(Math.abs(days) > 300 ? { year: 'numeric' } : {}),
  });
}

/** Hours and minutes, two digits each. */
export function timeLabel(ms: number): string {
  return new Date(ms).toLocaleTimeString(dateLocale(), { hour: '2-digit', minute: '2-digit' });
}

/** Day, short month and year, as the cookie lists show expiry dates. */
export function shortDate(ms: number): string {
  return new Date(ms).toLocaleDateString(dateLocale(), {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
  });
}

/** Full date and time for tooltips. */
export function dateTime(ms: number): string {
  return new Date(ms).toLocaleString(dateLocale());
}

export type StatusTone = 'error' | 'info' | 'ok' | 'redirect' | 'client' | 'server';

export function statusTone(status: number | null | undefined): StatusTone {
  if (!status) return 'error';
  if (status < 200) return 'info';
  if (status < 300) return 'ok';
  if (status < 400) return 'redirect';
  if (status < 500) return 'client';
  return 'server';
}

export const METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'HEAD', 'OPTIONS'] as const;

export interface MethodBadge {
  text: string;
  /** Colour class: the method in lower case, or "other" for a custom method. */
  tone: string;
}

export function methodBadge(method: string | null | undefined): MethodBadge {
  const text = (method || 'GET').toUpperCase();
  const tone = (METHODS as readonly string[]).includes(text) ? text.toLowerCase() : 'other';
  return { text, tone };
}

/** The method as lists show it: at most five or six characters. */
export function shortMethod(method: string | null | undefined): string {
  const m = (method || 'GET').toUpperCase();
  if (m === 'DELETE') return 'DEL';
  if (m === 'OPTIONS') return 'OPT';
  return m.length > 6 ? m.slice(0, 5) : m;
}

export const urlWithoutScheme = stripScheme;

export interface MarkedPiece {
  text: string;
  marked: boolean;
}

/** Cuts a text into plain and highlighted pieces; adjacent positions share one piece. */
export function markedText(text: string, positions: readonly number[]): MarkedPiece[] {
  const marks = new Set(positions);
  const pieces: MarkedPiece[] = [];
  for (let i = 0; i < text.length; i++) {
    const marked = marks.has(i);
    const last = pieces[pieces.length - 1];
    if (last && last.marked === marked) last.text += text[i];
    else pieces.push({ text: text[i], marked });
  }
  return pieces;
}

/** Text of any failure: strings as they are, objects by their message, anything else as text. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error && typeof error === 'object' && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}
