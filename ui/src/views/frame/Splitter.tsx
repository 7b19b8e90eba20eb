import { useEffect, useRef, useState } from 'react';

export interface SplitterProps {
  /** "vertical" separates left from right (drags along x), "horizontal" top from bottom. */
  orientation: 'vertical' | 'horizontal';
  /** The pointer position within the parent and the parent's size, at most once per frame. */
  onDrag: (position: number, size: number) => void;
  onDoubleClick?: () => void;
  /** Keyboard nudges (arrow keys), in pixels; leave out to offer none. */
  onStep?: (delta: number) => void;
  label: string;
  /** The current value, announced to assistive technology. */
  value?: number;
  min?: number;
  max?: number;
  className?: string;
}

/** A draggable separator between two panes. */
export function Splitter({
  orientation,
  onDrag,
  onDoubleClick,
  onStep,
  label,
  value,
  min,
  max,
  className,
}: SplitterProps) {
  const [dragging, setDragging] = useState(false);
  const drag = useRef(onDrag);
  drag.current = onDrag;
  const frame = useRef(0);
  const pending = useRef<{ position: number; size: number } | null>(null);
  const vertical = orientation === 'vertical';

  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const report = (event: React.PointerEvent<HTMLDivElement>) => {
    const parent = event.currentTarget.parentElement;
    if (!parent) return;
    const rect = parent.getBoundingClientRect();
    pending.current = vertical
      ? { position: event.clientX - rect.left, size: rect.width }
      : { position: event.clientY - rect.top, size: rect.height };
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      const next = pending.current;
      pending.current = null;
      if (next) drag.current(next.position, next.size);
    });
  };

  const end = (event: React.PointerEvent<HTMLDivElement>) => {
    if (!dragging) return;
    setDragging(false);
    document.documentElement.classList.remove(vertical ? 'resizing-x' : 'resizing-y');
    if (event.currentTarget.hasPointerCapture(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
  };

  const classes = ['splitter', orientation];
  if (dragging) classes.push('dragging');
  if (className) classes.push(className);

  return (
    <div
      className={classes.join(' ')}
      role="separator"
      aria-orientation={vertical ? 'vertical' : 'horizontal'}
      aria-label={label}
      title={label}
      aria-valuenow={value}
      aria-valuemin={min}
      aria-valuemax={max}
      tabIndex={onStep ? 0 : undefined}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        event.currentTarget.setPointerCapture(event.pointerId);
        setDragging(true);
        document.documentElement.classList.add(vertical ? 'resizing-x' : 'resizing-y');
      }}
      onPointerMove={(event) => {
        if (dragging) report(event);
      }}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
      onDoubleClick={onDoubleClick}
      onKeyDown={(event) => {
        if (!onStep) return;
        const back = vertical ? 'ArrowLeft' : 'ArrowUp';
        const forward = vertical ? 'ArrowRight' : 'ArrowDown';
        if (event.key !== back && event.key !== forward) return;
        event.preventDefault();
        const step = event.shiftKey ? 50 : 10;
        onStep(event.key === back ? -step : step);
      }}
    />
  );
}
