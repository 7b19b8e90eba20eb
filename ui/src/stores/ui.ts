import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { uuid } from '../logic/uuid';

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

export interface MenuItem {
  kind?: 'action' | 'separator' | 'heading';
  label?: string;
  icon?: string;
  shortcut?: string;
  checked?: boolean;
  disabled?: boolean;
  danger?: boolean;
  onSelect?: () => void;
}

export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
  minWidth?: number;
  align?: 'right';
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
 * Asks for a choice. A newer confirmation replaces an open one, whose promise then never
 * settles: its caller's action simply does not happen.
 */
export function confirm(
  request: Omit<ConfirmRequest, 'resolve'>,
  store: StoreApi<UiState> = uiStore,
): Promise<string> {
  return new Promise((resolve) => {
    const entry: ConfirmRequest = {
      ...request,
      resolve: (value) => {
        if (store.getState().confirm === entry) store.getState().set({ confirm: null });
        resolve(value);
      },
    };
    store.getState().set({ confirm: entry });
  });
}

/** The value a dismissed confirmation answers: "cancel"'s button, else the first, else "cancel". */
export function dismissValue(buttons: ConfirmButton[]): string {
  return (buttons.find((b) => b.value === 'cancel') ?? buttons[0])?.value ?? 'cancel';
}

/** Asks for a text; null when dismissed. */
export function prompt(
  request: Omit<PromptRequest, 'resolve'>,
  store: StoreApi<UiState> = uiStore,
): Promise<string | null> {
  return new Promise((resolve) => {
    const entry: PromptRequest = {
      ...request,
      resolve: (value) => {
        if (store.getState().prompt === entry) store.getState().set({ prompt: null });
        resolve(value);
      },
    };
    store.getState().set({ prompt: entry });
  });
}
