import type { PickPathsOptions, PickSavePathOptions, WindowTheme } from './types';

/**
 * The object the shell puts on `window` before the page's script runs: the GTK window injects it
 * as a user script, the serve face as `/bridge.js`. Its presence is what makes the page a desktop
 * page.
 */
export interface Bridge {
  ipcBase: string;
  /** "gtk" for the desktop window, "serve" for a browser on loopback (no native dialogs). */
  platform?: string;
  /**
   * Takes the arguments as a Blob of their JSON text too, sent as it is: a page can write a large
   * argument out in pieces instead of in one call that holds it. The serve face's bridge does;
   * the desktop window's cannot (WebKit's custom scheme fails on a Blob body).
   */
  blobArgs?: boolean;
  /** Resolves with the JSON answer, or an ArrayBuffer for byte answers; rejects with the JSON error. */
  invoke(command: string, args?: object | Blob): Promise<unknown>;
  /**
   * `invoke`, but a byte answer comes as a ReadableStream of its chunks as they arrive (a bridge
   * or browser without streams hands the ArrayBuffer as `invoke` does).
   */
  invokeStream?(command: string, args?: object): Promise<unknown>;
  /**
   * For a page that is going (a browser tab closing): sends the command and lets the browser
   * finish it after the page is gone; false when it is too large for that (nothing was sent). Only
   * the serve face's bridge has it.
   */
  sendOnLeave?(command: string, args: object): boolean;
  listen(event: string, cb: (payload: unknown) => void): () => void;
  pickPaths(opts: PickPathsOptions): Promise<string[] | string | null>;
  pickSavePath(opts: PickSavePathOptions): Promise<string | null>;
  setWindowTheme(theme: WindowTheme): Promise<void> | void;
  /**
   * Asks the window to hold a close back and send "close-requested" first (or no longer). Only
   * the desktop window has it: a browser tab closes without asking.
   */
  watchClose?(watch: boolean): Promise<void> | void;
  /** After "close-requested": the page has written what it holds and the window may go. */
  closeWindow?(): Promise<void> | void;
  _emit(name: string, payload: unknown): void;
}

declare global {
  interface Window {
    __QUENDERBY__?: Bridge;
  }
}

export function findBridge(): Bridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUENDERBY__;
}

/** Back-end events the page listens to. File drops travel as an event of their own. */
export const EVENT_MENU = 'menu';
export const EVENT_UPDATE_STATUS = 'update-status';
export const EVENT_FILE_DROP = 'file-drop';
export const EVENT_CLOSE_REQUESTED = 'close-requested';
