import type { UpdateStatus } from '../adapter/types';
import { mark } from '../i18n';

// What the page does with each update status, kept free of timers and stores so every rule can be
// checked on its own. Texts are English dictionary keys with their parameters; the caller
// translates them.

export const FIRST_CHECK_MS = 8000;
export const CHECK_INTERVAL_MS = 14_400_000;
export const UPDATED_NOTICE_MS = 12_000;

export interface Notice {
  key: string;
  params?: Record<string, string | number>;
  kind: 'info' | 'success' | 'error';
  durationMs?: number;
}

export interface Applied {
  /** A notification to show, when the change says something to a user who asked. */
  notice: Notice | null;
  /** Whether the manual check the user asked for has come to its end. */
  endManual: boolean;
}

export const readyNotice = (version: string): Notice => ({
  key: mark('Quenderby {version} is ready: click “Update” to restart'),
  params: { version },
  kind: 'success',
});

/**
 * What a new status means while a check the user asked for runs. Automatic checks stay silent:
 * the button in the tab bar and the settings dialog show their outcome.
 */
export function applyStatus(previous: UpdateStatus, next: UpdateStatus, manual: boolean): Applied {
  if (!manual) return { notice: null, endManual: false };
  switch (next.state) {
    case 'upToDate':
      return { notice: { key: mark('Quenderby is up to date'), kind: 'success' }, endManual: true };
    case 'downloading':
      // Progress reports repeat the state; only the switch to downloading is told.
      return {
        notice:
          previous.state === 'downloading'
            ? null
            : {
                key: mark('Downloading Quenderby {version}…'),
                params: { version: next.version },
                kind: 'info',
              },
        endManual: false,
      };
    case 'ready':
      return { notice: readyNotice(next.version), endManual: true };
    case 'error':
      return {
        notice: {
          key: mark('Cannot check for updates: {error}'),
          params: { error: next.message },
          kind: 'error',
        },
        endManual: true,
      };
    default:
      return { notice: null, endManual: false };
  }
}

/** What a manual check does before asking the back end: refuse with a notice, or go ahead. */
export function manualCheckGate(status: UpdateStatus): Notice | null {
  if (status.state === 'disabled') {
    return { key: mark('Updates are off in development builds'), kind: 'info' };
  }
  if (status.state === 'ready') return readyNotice(status.version);
  return null;
}

/** Whether the settings dialog's "Check now" can be pressed. */
export function canCheckNow(status: UpdateStatus): boolean {
  return (
    status.state !== 'disabled' && status.state !== 'checking' && status.state !== 'downloading'
  );
}

/** The status line of the settings dialog; `time` turns `checkedAt` into a time of day. */
export function statusText(status: UpdateStatus, time: (ms: number) => string): Notice {
  const line = (key: string, params?: Record<string, string | number>): Notice => ({
    key,
    params,
    kind: 'info',
  });
  switch (status.state) {
    case 'disabled':
      return line(mark('Off in development builds'));
    case 'idle':
      return line(mark('Not checked yet'));
    case 'checking':
      return line(mark('Checking…'));
    case 'upToDate':
      return line(mark('Up to date, checked at {time}'), { time: time(status.checkedAt) });
    case 'downloading':
      return status.percent === null || status.percent === undefined
        ? line(mark('Downloading {version}…'), { version: status.version })
        : line(mark('Downloading {version} · {percent}%…'), {
            version: status.version,
            percent: status.percent,
          });
    case 'ready':
      return line(mark('Version {version} is ready to install'), { version: status.version });
    case 'error':
      return line(mark('Error: {error}'), { error: status.message });
  }
}

/** The value kept under "updated-to" just before installing, so the next start can tell. */
export function updatedToValue(status: UpdateStatus): string | null {
  if (status.state !== 'ready') return null;
  return JSON.stringify({ version: status.version, notes: status.notes });
}

/**
 * The "updated" notice after a restart: only when the stored value names the version now running.
 * An unreadable value says nothing.
 */
export function updatedNotice(stored: string | null, running: string): Notice | null {
  if (!stored) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!parsed || typeof parsed !== 'object') return null;
  const { version, notes } = parsed as { version?: unknown; notes?: unknown };
  if (typeof version !== 'string' || version !== running) return null;
  const text = typeof notes === 'string' ? notes.trim() : '';
  return text
    ? {
        key: mark('Quenderby is updated to {version}. {notes}'),
        params: { version, notes: text },
        kind: 'success',
        durationMs: UPDATED_NOTICE_MS,
      }
    : {
        key: mark('Quenderby is updated to {version}'),
        params: { version },
        kind: 'success',
        durationMs: UPDATED_NOTICE_MS,
      };
}

/** The Update button's tooltip: the ready text, and the notes after an empty line. */
export function updateButtonTitle(
  status: UpdateStatus,
  translate: (key: string, params?: Record<string, string | number>) => string,
): string | null {
  if (status.state !== 'ready') return null;
  const head = translate(mark('Quenderby {version} is downloaded. Click to restart and update.'), {
    version: status.version,
  });
  return status.notes ? `${head}\n\n${status.notes}` : head;
}
