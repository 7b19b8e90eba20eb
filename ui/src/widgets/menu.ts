import { openMenu, type MenuItem } from '../stores/ui';

/**
 * Opens a context menu under an element, left-aligned with it. The frame draws whatever the UI
 * store's `menu` field holds and places it within the window.
 */
export function openMenuBelow(
  anchor: Element,
  items: MenuItem[],
  options: { minWidth?: number } = {},
): void {
  openMenu(anchor.getBoundingClientRect(), items, options);
}
