import { openMenu, type MenuItem } from '../../stores/ui';

/** Opens the context menu under an element; "right" lines its right edge up with the element's. */
export function openMenuUnder(
  el: HTMLElement,
  items: MenuItem[],
  options: { minWidth?: number; align?: 'right' } = {},
): void {
  const r = el.getBoundingClientRect();
  openMenu(r, items, options.align === 'right' ? { ...options, x: r.right } : options);
}
