import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { api } from '../adapter';
import type { Adapter } from '../adapter';
import type { UpdateStatus } from '../adapter/types';
import { errorText } from '../logic/format';
import {
  CHECK_INTERVAL_MS,
  FIRST_CHECK_MS,
  applyStatus,
  manualCheckGate,
  updatedNotice,
  updatedToValue,
  type Notice,
} from '../logic/updateRules';
import { mark, t } from '../i18n';
import { registerCommand } from '../logic/commands';
import { settingsStore } from './settings';
import { flushPersisted } from './flush';
import { toast } from './ui';

/**
 * The update store: the page's copy of the back end's update status.
 *
 * State (read it with `useUpdate(selector)`):
 * - `status`: the last update status heard, from `update_status`, an `update_check` answer or the
 *   "update-status" event. Initially `{ state: 'idle' }`. Its states: "disabled", "idle",
 *   "checking", "upToDate" (`checkedAt`), "downloading" (`version`, `percent` or null), "ready"
 *   (`version`, `notes` or null), "error" (`message`).
 * - `manual`: true while a check the user asked for runs; its outcome is then notified.
 *
 * Actions:
 * - `check(manual)`: a manual check (settings' "Check now", the palette, the menu) first refuses
 *   with a notice when updates are off or an update is already ready; an automatic one just asks.
 * - `install()`: remembers the ready version under "updated-to", writes every pending persisted
 *   value, then installs; the back end restarts the program. A failure is notified.
 * - `apply(status)`: stores a status and notifies what a manual check wants to hear.
 *
 * Helpers for views: `canCheckNow` and `statusText` in logic/updateRules.ts.
 */
export interface UpdateData {
  status: UpdateStatus;
  manual: boolean;
}

export interface UpdateState extends UpdateData {
  apply(status: UpdateStatus): void;
  check(manual: boolean): Promise<void>;
  install(): Promise<void>;
}

type UpdateApi = Pick<
  Adapter,
  | 'updateStatus'
  | 'updateCheck'
  | 'updateInstall'
  | 'onUpdateStatus'
  | 'kvGet'
  | 'kvSet'
  | 'appInfo'
>;

export interface UpdateDeps {
  api: () => UpdateApi;
  notify: (notice: Notice) => void;
  /** Writes the pending settings, tabs and "ui" state at once. */
  flush: () => Promise<void>;
  /** The `autoUpdate` setting at the moment of asking. */
  autoUpdate: () => boolean;
}

export function createUpdateStore(deps: UpdateDeps): StoreApi<UpdateState> {
  return createStore<UpdateState>()((set, get) => ({
    status: { state: 'idle' },
    manual: false,
    apply(status) {
      const { status: previous, manual } = get();
      const { notice, endManual } = applyStatus(previous, status, manual);
      set(endManual ? { status, manual: false } : { status });
      if (notice) deps.notify(notice);
    },
    async check(manual) {
      if (manual) {
        const refusal = manualCheckGate(get().status);
        if (refusal) {
          deps.notify(refusal);
          return;
        }
        set({ manual: true });
      }
      let status: UpdateStatus;
      try {
        status = await deps.api().updateCheck();
      } catch (error) {
        status = { state: 'error', message: errorText(error) };
      }
      get().apply(status);
    },
    async install() {
      try {
        const value = updatedToValue(get().status);
        if (value !== null) await deps.api().kvSet('updated-to', value);
        await deps.flush();
        await deps.api().updateInstall();
      } catch (error) {
        deps.notify({
          key: mark('Cannot install the update: {error}'),
          params: { error: errorText(error) },
          kind: 'error',
        });
      }
    },
  }));
}

export interface ServiceTimes {
  firstCheckMs: number;
  intervalMs: number;
}

/**
 * Runs the update service once: the note of a finished update, the status and its events, then
 * the automatic checks while the setting is on. Resolves once the checks are scheduled; the
 * returned function stops the timers and the subscription.
 */
export async function runUpdateService(
  store: StoreApi<UpdateState>,
  deps: UpdateDeps,
  times: ServiceTimes = { firstCheckMs: FIRST_CHECK_MS, intervalMs: CHECK_INTERVAL_MS },
): Promise<() => void> {
  const backEnd = deps.api();
  await showUpdatedNote(backEnd, deps);
  let unsubscribe: () => void;
  try {
    store.getState().apply(await backEnd.updateStatus());
    unsubscribe = backEnd.onUpdateStatus((status) => store.getState().apply(status));
  } catch {
    return () => {};
  }
  if (store.getState().status.state === 'disabled') return unsubscribe;
  const automatic = () => {
    if (deps.autoUpdate()) void store.getState().check(false);
  };
  // The interval counts from this point, not from the first check.
  const first = setTimeout(automatic, times.firstCheckMs);
  const every = setInterval(automatic, times.intervalMs);
  return () => {
    clearTimeout(first);
    clearInterval(every);
    unsubscribe();
  };
}

/** Clears "updated-to" at once, then tells about it when the program now runs that version. */
async function showUpdatedNote(backEnd: UpdateApi, deps: UpdateDeps): Promise<void> {
  try {
    const stored = await backEnd.kvGet('updated-to');
    if (!stored) return;
    await backEnd.kvSet('updated-to', '');
    const { version } = await backEnd.appInfo();
    const notice = updatedNotice(stored, version);
    if (notice) deps.notify(notice);
  } catch {
    // A note that cannot be read is simply not shown.
  }
}

const pageDeps: UpdateDeps = {
  api,
  notify: (notice) => void toast(t(notice.key, notice.params), notice.kind, notice.durationMs),
  flush: flushPersisted,
  autoUpdate: () => settingsStore.getState().autoUpdate,
};

export const updateStore = createUpdateStore(pageDeps);

export function useUpdate<T>(select: (state: UpdateState) => T): T {
  return useStore(updateStore, select);
}

/**
 * Journeys may shorten the automatic check times, but only on a build that says it carries test
 * hooks; everywhere else the times are fixed.
 */
function serviceTimes(): ServiceTimes {
  const fixed = { firstCheckMs: FIRST_CHECK_MS, intervalMs: CHECK_INTERVAL_MS };
  const w = window as unknown as {
    __QUENDERBY__?: { testHooks?: boolean };
    __qdUpdateTimes?: Partial<ServiceTimes>;
  };
  const wanted = w.__qdUpdateTimes;
  if (!w.__QUENDERBY__?.testHooks || !wanted) return fixed;
  const pick = (value: unknown, fallback: number) =>
    typeof value === 'number' && value > 0 ? value : fallback;
  return {
    firstCheckMs: pick(wanted.firstCheckMs, fixed.firstCheckMs),
    intervalMs: pick(wanted.intervalMs, fixed.intervalMs),
  };
}

let started = false;

/** Starts following and checking for updates after boot; a second call does nothing. */
export function startUpdateService(): void {
  if (started) return;
  started = true;
  registerCommand('check_updates', () => updateStore.getState().check(true));
  void runUpdateService(updateStore, pageDeps, serviceTimes());
}
