import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flip, shift, useFloating } from '@floating-ui/react';
import { Check } from 'lucide-react';
import { closeMenu, useUi, type MenuItem, type OpenMenu } from '../../stores/ui';
import { pushLayer } from './layers';

/** Distance the menu keeps from the window's edges. */
const EDGE = 8;

/** The one open context menu; a new opening replaces it and is placed afresh. */
export function ContextMenu() {
  const menu = useUi((s) => s.menu);
  if (!menu) return null;
  return <MenuBox key={menu.id} menu={menu} />;
}

const isAction = (item: MenuItem) => (item.kind ?? 'action') === 'action' && !item.disabled;

function MenuBox({ menu }: { menu: OpenMenu }) {
  const [active, setActive] = useState(-1);
  const box = useRef<HTMLDivElement | null>(null);
  const { refs, floatingStyles, isPositioned } = useFloating({
    strategy: 'fixed',
    placement: menu.align === 'right' ? 'bottom-end' : 'bottom-start',
    // Below the point when it fits, else upwards from it; shifted to stay EDGE px inside.
    middleware: [flip({ padding: EDGE }), shift({ padding: EDGE, crossAxis: true })],
  });

  useLayoutEffect(() => {
    const { x, y } = menu;
    refs.setPositionReference({
      getBoundingClientRect: () => ({
        x,
        y,
        left: x,
        top: y,
        right: x,
        bottom: y,
        width: 0,
        height: 0,
      }),
    });
  }, [menu, refs]);

  // A hidden element takes no focus, so keys reach the menu once it has been placed.
  useEffect(() => {
    if (isPositioned) box.current?.focus({ preventScroll: true });
  }, [isPositioned]);

  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    const popLayer = pushLayer(() => closeMenu());
    const outside = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) closeMenu();
    };
    const close = () => closeMenu();
    window.addEventListener('mousedown', outside, true);
    window.addEventListener('blur', close);
    window.addEventListener('resize', close);
    return () => {
      popLayer();
      window.removeEventListener('mousedown', outside, true);
      window.removeEventListener('blur', close);
      window.removeEventListener('resize', close);
      if (previous?.isConnected && box.current?.contains(document.activeElement ?? null)) {
        previous.focus({ preventScroll: true });
      }
    };
  }, []);

  const choose = (item: MenuItem) => {
    if (!isAction(item)) return;
    closeMenu();
    item.onSelect?.();
  };

  const move = (step: 1 | -1) => {
    const n = menu.items.length;
    if (!menu.items.some(isAction)) return;
    let i = active < 0 ? (step === 1 ? -1 : n) : active;
    do i = (i + step + n) % n;
    while (!isAction(menu.items[i]));
    setActive(i);
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === 'ArrowDown') move(1);
    else if (event.key === 'ArrowUp') move(-1);
    else if (event.key === 'Enter' || event.key === ' ') {
      if (active >= 0) choose(menu.items[active]);
    } else if (event.key === 'Tab') {
      closeMenu();
    } else return;
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <div
      ref={(el) => {
        box.current = el;
        refs.setFloating(el);
      }}
      className="context-menu"
      role="menu"
      tabIndex={-1}
      aria-activedescendant={active >= 0 ? `menu-item-${menu.id}-${active}` : undefined}
      style={{
        ...floatingStyles,
        minWidth: menu.minWidth,
        visibility: isPositioned ? 'visible' : 'hidden',
      }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
      onMouseLeave={() => setActive(-1)}
    >
      {menu.items.map((item, index) => {
        const kind = item.kind ?? 'action';
        if (kind === 'separator')
          return <div key={index} className="menu-separator" role="separator" />;
        if (kind === 'heading')
          return (
            <div key={index} className="menu-heading" role="presentation">
              {item.label}
            </div>
          );
        const Icon = item.icon;
        const classes = ['menu-item'];
        if (index === active) classes.push('active');
        if (item.danger) classes.push('danger');
        return (
          <div
            key={index}
            id={`menu-item-${menu.id}-${index}`}
            className={classes.join(' ')}
            role={item.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
            aria-checked={item.checked === undefined ? undefined : item.checked}
            aria-disabled={item.disabled || undefined}
            onMouseEnter={() => setActive(isAction(item) ? index : -1)}
            onClick={() => choose(item)}
          >
            <span className="menu-icon" aria-hidden="true">
              {item.checked ? (
                <Check size={14} />
              ) : typeof Icon === 'string' ? (
                <span className={Icon} />
              ) : Icon ? (
                <Icon size={14} />
              ) : null}
            </span>
            <span className="menu-label">{item.label}</span>
            {item.shortcut && <span className="menu-shortcut">{item.shortcut}</span>}
          </div>
        );
      })}
    </div>
  );
}
