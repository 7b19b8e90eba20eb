import { useRef } from 'react';
import { settingsStore, useSettings } from '../../stores/settings';
import { ResponseView } from '../response/ResponseView';
import { RequestPanels } from './RequestPanels';

const MIN_RATIO = 0.15;
const MAX_RATIO = 0.85;
const DEFAULT_RATIO = 0.46;

export const clampRatio = (r: number) => Math.min(MAX_RATIO, Math.max(MIN_RATIO, r));

/** Request panels and the response, stacked or side by side, split by a draggable bar. */
export function RequestSplit({ tabId }: { tabId: string }) {
  const layout = useSettings((s) => s.layout);
  const ratio = useSettings((s) => s.splitRatio);
  const box = useRef<HTMLDivElement>(null);
  const side = layout === 'side';
  const share = `${(clampRatio(ratio) * 100).toFixed(2)}%`;

  const onPointerDown = (e: React.PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || !box.current) return;
    e.preventDefault();
    const bar = e.currentTarget;
    bar.setPointerCapture(e.pointerId);
    const root = document.documentElement;
    const cls = side ? 'resizing-x' : 'resizing-y';
    root.classList.add(cls);
    let frame = 0;
    let last: PointerEvent | null = null;
    const apply = () => {
      frame = 0;
      if (!last || !box.current) return;
      const r = box.current.getBoundingClientRect();
      const at = side ? last.clientX - r.left : last.clientY - r.top;
      const size = side ? r.width : r.height;
      if (size > 0) settingsStore.getState().update({ splitRatio: clampRatio(at / size) });
    };
    const move = (ev: PointerEvent) => {
      last = ev;
      if (!frame) frame = requestAnimationFrame(apply);
    };
    const up = () => {
      root.classList.remove(cls);
      bar.removeEventListener('pointermove', move);
      bar.removeEventListener('pointerup', up);
      bar.removeEventListener('pointercancel', up);
      if (frame) cancelAnimationFrame(frame);
      apply();
    };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', up);
    bar.addEventListener('pointercancel', up);
  };

  return (
    <div ref={box} className={`request-split ${side ? 'is-side' : 'is-stack'}`}>
      <section className="request-pane" style={{ flexBasis: share }}>
        <RequestPanels tabId={tabId} />
      </section>
      <div
        className="split-bar"
        role="separator"
        aria-orientation={side ? 'vertical' : 'horizontal'}
        onPointerDown={onPointerDown}
        onDoubleClick={() => settingsStore.getState().update({ splitRatio: DEFAULT_RATIO })}
      />
      <section className="response-pane">
        <ResponseView tabId={tabId} />
      </section>
    </div>
  );
}
