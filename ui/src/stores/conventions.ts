import { t } from '../i18n';
import { errorText } from '../logic/format';
import { toast, uiStore, type MenuItem } from './ui';

// Stand-ins for the shared conventions until the frame's own land; the sidebar imports them
// from here only, so switching is one line each.

export interface MenuOptions {
  minWidth?: number;
  align?: 'right';
  x?: number;
}

type Anchor = { clientX: number; clientY: number } | DOMRect;

/** Opens a context menu at the pointer, or 4 px below an element's rectangle. */
export function openMenu(anchor: Anchor, items: MenuItem[], options: MenuOptions = {}): void {
  const point =
    'clientX' in anchor
      ? { x: anchor.clientX, y: anchor.clientY }
      : { x: anchor.left, y: anchor.bottom + 4 };
  uiStore.getState().set({
    menu: {
      x: options.x ?? point.x,
      y: point.y,
      items,
      minWidth: options.minWidth,
      align: options.align,
    },
  });
}

/** Runs an action; a failure becomes an error notification worded by `messageKey`. */
export async function guarded<T>(
  messageKey: string,
  action: () => Promise<T>,
): Promise<T | undefined> {
  try {
    return await action();
  } catch (error) {
    toast(t(messageKey, { error: errorText(error) }), 'error');
    return undefined;
  }
}
