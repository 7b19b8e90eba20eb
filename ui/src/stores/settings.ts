import { serialWrites } from './serialWrites';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { Adapter } from '../adapter';
import { api } from '../adapter';
import type { AppInfo } from '../adapter/types';
import { rememberTheme, type ThemeSetting } from './theme';

export interface Settings {
  theme: ThemeSetting;
  language: 'en' | 'ru';
  followRedirects: boolean;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: '1.1' | '2' | 'auto';
  cookies: boolean;
  layout: 'stack' | 'side';
  sidebarWidth: number;
  sidebarHidden: boolean;
  splitRatio: number;
  wrapResponse: boolean;
  autoUpdate: boolean;
}

export const DEFAULT_SETTINGS: Settings = {
  theme: 'system',
  language: 'en',
  followRedirects: true,
  verifyTls: true,
  timeoutMs: 0,
  httpVersion: '1.1',
  cookies: true,
  layout: 'stack',
  sidebarWidth: 290,
  sidebarHidden: false,
  splitRatio: 0.46,
  wrapResponse: false,
  autoUpdate: true,
};

/** Exactly these keys are written; anything else a stored value carries stays in memory only. */
export const SETTINGS_KEYS = Object.keys(DEFAULT_SETTINGS) as (keyof Settings)[];

export const SETTINGS_KV_KEY = 'settings';
export const SETTINGS_WRITE_DELAY_MS = 300;

export interface SettingsState extends Settings {
  /** False until the first load has ended, successfully or not. */
  loaded: boolean;
  userAgent: string;
  /** What `app_info` answered at load; null until then or when it failed. */
  appInfo: AppInfo | null;
  load(): Promise<void>;
  update(patch: Partial<Settings>): void;
  /** Writes at once; with `pendingOnly`, only when a change waits to be written. */
  flush(pendingOnly?: boolean): Promise<void>;
  /**
   * The page is going: settings not yet known to be stored are handed to the adapter to send after
   * the page is gone (a write begun as the page was hidden may never arrive).
   */
  writeOnLeave(): void;
}

export interface SettingsDeps {
  adapter: () => Pick<Adapter, 'kvGet' | 'kvSet' | 'appInfo' | 'kvSetOnLeave'>;
  storage: () => Pick<Storage, 'setItem'> | null;
}

function browserStorage(): Pick<Storage, 'setItem'> | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/**
 * Keeps the sizes within their ranges (sidebar 220 to 520 px, request share 0.15 to 0.85); a
 * value that is not a number falls back to its default.
 */
export function withinRanges<T extends Partial<Settings>>(patch: T): T {
  const out = { ...patch };
  if ('sidebarWidth' in out) {
    const w = Number(out.sidebarWidth);
    out.sidebarWidth = Number.isFinite(w)
      ? clamp(Math.round(w), 220, 520)
      : DEFAULT_SETTINGS.sidebarWidth;
  }
  if ('splitRatio' in out) {
    const r = Number(out.splitRatio);
    out.splitRatio = Number.isFinite(r) ? clamp(r, 0.15, 0.85) : DEFAULT_SETTINGS.splitRatio;
  }
  return out;
}

function persisted(state: Settings): Settings {
  const out = {} as Record<string, unknown>;
  for (const key of SETTINGS_KEYS) out[key] = state[key];
  return out as unknown as Settings;
}

export function createSettingsStore(
  deps: SettingsDeps = { adapter: api, storage: browserStorage },
): StoreApi<SettingsState> {
  let timer: ReturnType<typeof setTimeout> | null = null;

  return createStore<SettingsState>()((set, get) => {
    const text = () => JSON.stringify(persisted(get()));
    // What the store last heard was stored, or loaded; null before the load.
    let storedText: string | null = null;
    // A failed write leaves the older value stored; nothing to tell the user.
    const write = serialWrites(async () => {
      const value = text();
      await deps.adapter().kvSet(SETTINGS_KV_KEY, value);
      storedText = value;
    });

    return {
      ...DEFAULT_SETTINGS,
      loaded: false,
      userAgent: 'Quenderby/0.1.0',
      appInfo: null,

      async load() {
        const adapter = deps.adapter();
        const [stored, info] = await Promise.allSettled([
          adapter.kvGet(SETTINGS_KV_KEY),
          adapter.appInfo(),
        ]);
        // The version and data folder are worth showing even when the settings are unreadable.
        if (info.status === 'fulfilled') set({ appInfo: info.value });
        if (stored.status === 'fulfilled' && info.status === 'fulfilled') {
          let overlay: object = {};
          try {
            const parsed: unknown = stored.value === null ? {} : JSON.parse(stored.value);
            if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) overlay = parsed;
          } catch {
            // Unreadable settings: the defaults stay in force.
          }
          set({ ...DEFAULT_SETTINGS, ...withinRanges(overlay), userAgent: info.value.userAgent });
        }
        set({ loaded: true });
        storedText = text();
      },

      update(change) {
        const patch = withinRanges(change);
        set(patch);
        if ('theme' in patch && patch.theme !== undefined) {
          rememberTheme(patch.theme, deps.storage());
        }
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(() => {
          timer = null;
          void write();
        }, SETTINGS_WRITE_DELAY_MS);
      },

      async flush(pendingOnly = false) {
        if (pendingOnly && timer === null) return;
        if (timer !== null) {
          clearTimeout(timer);
          timer = null;
        }
        if (get().loaded) await write();
      },

      writeOnLeave() {
        if (!get().loaded) return;
        const value = text();
        if (value === storedText) return;
        if (deps.adapter().kvSetOnLeave?.(SETTINGS_KV_KEY, value)) storedText = value;
      },
    };
  });
}

export const settingsStore = createSettingsStore();

export function useSettings<T>(select: (state: SettingsState) => T): T {
  return useStore(settingsStore, select);
}
