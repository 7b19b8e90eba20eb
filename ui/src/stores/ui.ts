import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { LucideIcon } from 'lucide-react';
import { errorText } from '../logic/format';
import { uuid } from '../logic/uuid';
import { t, type Params } from '../i18n';

export type Section = 'collections' | 'environments' | 'history';
export type ToastKind = 'info' | 'success' | 'error';

export interface Toast {
  id: string;
  text: string;
  kind: ToastKind;
}

export interface ConfirmButton {
  label: string;
  value: string;
  kind?: 'primary' | 'danger';
}

export interface ConfirmRequest {
  title: string;
  message?: string;
  buttons: ConfirmButton[];
  resolve(value: string): void;
}

export interface PromptRequest {
  title: string;
  label?: string;
  value: string;
  placeholder?: string;
  okLabel?: string;
  resolve(value: string | null): void;
}

/** A row of a context menu: an action (the default), a separator or a heading of plain text. */
export interface MenuItem {
  kind?: 'action' | 'separator' | 'heading';
  label?: string;
  /** An icon component, or the class name of an element drawn in the icon's place. */
  icon?: LucideIcon | string;
  /** Shown at the right, e.g. "⌘D". */
  shortcut?: string;
  /** Shows a check mark in place of the icon. */
  checked?: boolean;
  disabled?: boolean;
  danger?: boolean;
  onSelect?: () => void;
}

export interface OpenMenu {
  /** Tells one opening from the next, so a menu reopened at the same place is placed afresh. */
  id: number;
  x: number;
  y: number;
  items: MenuItem[];
  minWidth?: number;
  align?: 'right';
}

/** Where a menu opens: at a pointer event, or under an element's rectangle. */
export type MenuAnchor =
  | { clientX: number; clientY: number; preventDefault?: () => void }
  | { left: number; bottom: number };

export interface MenuOptions {
  minWidth?: number;
  /** "right" puts the menu's right edge at x. */
  align?: 'right';
  /** Replaces the anchor's x. */
  x?: number;
}

export interface DefineVariables {
  names: { name: string; uses?: number }[];
  collectionId: string | null;
  source: string;
}

export interface UiData {
  section: Section;
  paletteOpen: boolean;
  importOpen: boolean;
  importPaths: string[] | null;
  settingsOpen: boolean;
  cookies: { domain: string | null } | null;
  saveTabId: string | null;
  defineVars: DefineVariables | null;
  confirm: ConfirmRequest | null;
  prompt: PromptRequest | null;
  menu: OpenMenu | null;
  toasts: Toast[];
  dropActive: boolean;
  focusUrl: number;
  historyVersion: number;
}

export interface UiState extends UiData {
  set(patch: Partial<UiData>): void;
}

export const INITIAL_UI: UiData = {
  section: 'collections',
  paletteOpen: false,
  importOpen: false,
  importPaths: null,
  settingsOpen: false,
  cookies: null,
  saveTabId: null,
  defineVars: null,
  confirm: null,
  prompt: null,
  menu: null,
  toasts: [],
  dropActive: false,
  focusUrl: 0,
  historyVersion: 0,
};

export function createUiStore(): StoreApi<UiState> {
  return createStore<UiState>()((set) => ({ ...INITIAL_UI, set: (patch) => set(patch) }));
}

export const uiStore = createUiStore();

export function useUi<T>(select: (state: UiState) => T): T {
  return useStore(uiStore, select);
}

// ---- Conventions every view uses ----

const MAX_TOASTS = 4;

/** Shows a notification; the oldest beyond four go, each leaves after its duration or a click. */
export function toast(
  text: string,
  kind: ToastKind = 'info',
  durationMs?: number,
  store: StoreApi<UiState> = uiStore,
): string {
  const id = uuid();
  const toasts = [...store.getState().toasts.slice(-(MAX_TOASTS - 1)), { id, text, kind }];
  store.getState().set({ toasts });
  setTimeout(() => dismissToast(id, store), durationMs ?? (kind === 'error' ? 6000 : 3200));
  return id;
}

export function dismissToast(id: string, store: StoreApi<UiState> = uiStore): void {
  const toasts = store.getState().toasts;
  if (toasts.some((t) => t.id === id)) {
    store.getState().set({ toasts: toasts.filter((t) => t.id !== id) });
  }
}

/**
 * Runs an action; a failure becomes an error notification worded by `messageKey`, whose
 * {error} placeholder receives the failure's text, and the result is then undefined.
 * `messageKey` is an English dictionary key, usually given through `mark()`.
 */
export async function guarded<T>(
  messageKey: string,
  action: () => Promise<T> | T,
  params?: Params,
  store: StoreApi<UiState> = uiStore,
): Promise<T | undefined> {
  try {
    return await action();
  } catch (error) {
    toast(t(messageKey, { ...params, error: errorText(error) }), 'error', undefined, store);
    return undefined;
  }
}

/** The value a dismissed confirmation answers: "cancel"'s button, else the first, else "cancel". */
export function dismissValue(buttons: ConfirmButton[]): string {
  return (buttons.find((b) => b.value === 'cancel') ?? buttons[0])?.value ?? 'cancel';
}

/**
 * Asks for a choice. A newer confirmation replaces an open one, which then answers as if it
 * had been dismissed, so its caller never waits forever.
 */
export function confirm(
  request: Omit<ConfirmRequest, 'resolve'>,
  store: StoreApi<UiState> = uiStore,
): Promise<string> {
  return new Promise((resolve) => {
    let settled = false;
    const entry: ConfirmRequest = {
      ...request,
      resolve: (value) => {
        if (settled) return;
        settled = true;
        if (store.getState().confirm === entry) store.getState().set({ confirm: null });
        resolve(value);
      },
    };
    const previous = store.getState().confirm;
    store.getState().set({ confirm: entry });
    previous?.resolve(dismissValue(previous.buttons));
  });
}

/** Asks for a text; null when dismissed or replaced by a newer prompt. */
export function prompt(
  request: Omit<PromptRequest, 'resolve'>,
  store: StoreApi<UiState> = uiStore,
): Promise<string | null> {
  return new Promise((resolve) => {
    let settled = false;
    const entry: PromptRequest = {
      ...request,
      resolve: (value) => {
        if (settled) return;
        settled = true;
        if (store.getState().prompt === entry) store.getState().set({ prompt: null });
        resolve(value);
      },
    };
    const previous = store.getState().prompt;
    store.getState().set({ prompt: entry });
    previous?.resolve(null);
  });
}

/** Distance of a menu anchored under an element from that element's bottom edge. */
export const MENU_GAP = 4;
let menuSerial = 0;

/**
 * Opens the context menu, replacing any open one. A pointer event puts it at the pointer (and
 * keeps the browser's own menu away); an element rectangle puts it at its left edge, a little
 * below its bottom.
 */
export function openMenu(
  anchor: MenuAnchor,
  items: MenuItem[],
  options: MenuOptions = {},
  store: StoreApi<UiState> = uiStore,
): void {
  let x: number;
  let y: number;
  if ('clientX' in anchor) {
    anchor.preventDefault?.();
    x = anchor.clientX;
    y = anchor.clientY;
  } else {
    x = anchor.left;
    y = anchor.bottom + MENU_GAP;
  }
  if (options.x !== undefined) x = options.x;
  const menu: OpenMenu = { id: ++menuSerial, x, y, items };
  if (options.minWidth !== undefined) menu.minWidth = options.minWidth;
  if (options.align) menu.align = options.align;
  store.getState().set({ menu });
}

export function closeMenu(store: StoreApi<UiState> = uiStore): void {
  if (store.getState().menu) store.getState().set({ menu: null });
}
