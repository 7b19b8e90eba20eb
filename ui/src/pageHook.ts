import { api } from './adapter';
import { settingsStore } from './stores/settings';
import { workspaceStore } from './stores/workspace';
import { cookieStore } from './stores/cookies';
import { tabsStore } from './stores/tabs';
import { updateStore } from './stores/update';
import * as tabActions from './stores/tabActions';
import { closeMenu, confirm, openMenu, prompt, toast, uiStore } from './stores/ui';

/**
 * `window.__qd`: the stores and conventions, for journeys, screenshots and benchmarks that drive
 * the running page. It offers nothing the page's own script could not already reach.
 */
export function exposePageHook(): void {
  (window as unknown as { __qd: unknown }).__qd = {
    api,
    stores: {
      ui: uiStore,
      settings: settingsStore,
      workspace: workspaceStore,
      cookies: cookieStore,
      tabs: tabsStore,
      update: updateStore,
    },
    /** Tab operations: open, edit, save, close, send, and the upkeep other areas call. */
    tabs: tabActions,
    toast,
    confirm,
    prompt,
    openMenu,
    closeMenu,
  };
}
