import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { api, type Adapter } from '../adapter';
import type { Cookie, CookieKey } from '../adapter/types';

export interface CookieState {
  cookies: Cookie[];
  load(): Promise<void>;
  /** Saves, reloads the list and answers the cookie as the jar stored it. */
  save(cookie: Cookie, original: CookieKey | null): Promise<Cookie>;
  remove(key: CookieKey): Promise<void>;
  clear(domain: string | null): Promise<void>;
}

type CookieAdapter = Pick<Adapter, 'cookiesList' | 'cookieSave' | 'cookieDelete' | 'cookiesClear'>;

export function createCookieStore(adapter: () => CookieAdapter = api): StoreApi<CookieState> {
  return createStore<CookieState>()((set, get) => ({
    cookies: [],
    async load() {
      set({ cookies: await adapter().cookiesList() });
    },
    async save(cookie, original) {
      const stored = await adapter().cookieSave(cookie, original);
      await get().load();
      return stored;
    },
    async remove(key) {
      await adapter().cookieDelete(key);
      await get().load();
    },
    async clear(domain) {
      await adapter().cookiesClear(domain);
      await get().load();
    },
  }));
}

export const cookieStore = createCookieStore();

export function useCookies<T>(select: (state: CookieState) => T): T {
  return useStore(cookieStore, select);
}

/** After a send that changed the jar the list is reloaded; failures there are not the user's. */
export function reloadCookiesAfterSend(
  jar: { saved: number; removed: number } | null,
  store: StoreApi<CookieState> = cookieStore,
): void {
  if (jar && (jar.saved > 0 || jar.removed > 0))
    store
      .getState()
      .load()
      .catch(() => {});
}
