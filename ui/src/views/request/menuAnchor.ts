import { uiStore, type MenuItem } from '../../stores/ui';

// Until the shared context menu lands: opens the UI store's menu under an element.
export function openMenuUnder(
  el: HTMLElement,
  items: MenuItem[],
  options: { minWidth?: number; align?: 'right' } = {},
): void {
  const r = el.getBoundingClientRect();
  uiStore.getState().set({
    menu: {
      x: options.align === 'right' ? r.right : r.left,
      y: r.bottom + 4,
      items,
      ...options,
    },
  });
}
