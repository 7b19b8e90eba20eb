import { useEffect, useLayoutEffect, useRef } from 'react';
import './tabStrip.css';

// Room left beside the chosen tab when it is scrolled into view: a glimpse of its neighbour.
const REVEAL_MARGIN = 24;

function markHidden(strip: HTMLElement): void {
  const start = strip.scrollLeft > 1;
  const end = strip.scrollLeft + strip.clientWidth < strip.scrollWidth - 1;
  const more = start && end ? 'both' : start ? 'start' : end ? 'end' : null;
  if (more === null) delete strip.dataset.more;
  else if (strip.dataset.more !== more) strip.dataset.more = more;
}

function revealChosen(strip: HTMLElement): void {
  const tab = strip.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]');
  if (!tab || strip.scrollWidth <= strip.clientWidth) return;
  const box = strip.getBoundingClientRect();
  const at = tab.getBoundingClientRect();
  if (at.left < box.left) strip.scrollLeft -= box.left - at.left + REVEAL_MARGIN;
  else if (at.right > box.right) strip.scrollLeft += at.right - box.right + REVEAL_MARGIN;
}

/**
 * A row of tabs that may be wider than its pane (a narrow side-by-side layout, longer Russian
 * labels). The chosen tab is scrolled into view, a mouse wheel scrolls the row sideways, and
 * `data-more` tells the style sheet which edge hides tabs so it can fade that edge.
 */
export function useTabStrip<T extends HTMLElement>(chosen: string) {
  const ref = useRef<T>(null);
  const mounted = useRef(false);

  useLayoutEffect(() => {
    // A new row is first looked at by its resize observer, once the frame has laid it out:
    // reading its sizes here would lay out the whole view it came with, in the task that built
    // it, and again for every editor built after it there.
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    if (ref.current) revealChosen(ref.current);
  }, [chosen]);

  useEffect(() => {
    const strip = ref.current;
    if (!strip) return;
    let first = true;
    const mark = () => {
      if (first) {
        first = false;
        revealChosen(strip);
      }
      markHidden(strip);
    };
    const wheel = (e: WheelEvent) => {
      if (Math.abs(e.deltaY) <= Math.abs(e.deltaX) || strip.scrollWidth <= strip.clientWidth) {
        return;
      }
      strip.scrollLeft += e.deltaY;
      e.preventDefault();
    };
    // Sizes are read only when something was laid out anew, never on a render of the pane.
    const resized = new ResizeObserver(mark);
    resized.observe(strip);
    for (const tab of strip.children) resized.observe(tab);
    strip.addEventListener('scroll', mark, { passive: true });
    strip.addEventListener('wheel', wheel, { passive: false });
    return () => {
      resized.disconnect();
      strip.removeEventListener('scroll', mark);
      strip.removeEventListener('wheel', wheel);
    };
  }, []);

  return ref;
}
