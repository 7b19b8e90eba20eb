import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { bareDomain } from '../../logic/cookieRules';
import type { Cookie } from '../../logic/types';
import { uiStore } from '../../stores/ui';

export interface CookieEditing {
  draft: Cookie;
  /** The cookie as the jar holds it; null for a new one. */
  original: Cookie | null;
}

export interface CookieManagerView {
  /** Chosen domain without leading dots; null for all domains. */
  domain: string | null;
  filter: string;
  editing: CookieEditing | null;
  saving: boolean;
}

// The manager's own state lives outside its components: a language change rebuilds the whole
// view tree, and a half-edited cookie must survive that.
export const cookieManagerView = createStore<CookieManagerView>()(() => ({
  domain: null,
  filter: '',
  editing: null,
  saving: false,
}));

export function useCookieManagerView<T>(select: (state: CookieManagerView) => T): T {
  return useStore(cookieManagerView, select);
}

export const setCookieView = (patch: Partial<CookieManagerView>) =>
  cookieManagerView.setState(patch);

// Each opening starts afresh, on the domain it was opened for.
uiStore.subscribe((state, previous) => {
  if (state.cookies && state.cookies !== previous.cookies) {
    const domain = state.cookies.domain === null ? null : bareDomain(state.cookies.domain) || null;
    cookieManagerView.setState({ domain, filter: '', editing: null, saving: false });
  }
});
