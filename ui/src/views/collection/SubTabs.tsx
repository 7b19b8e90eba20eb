import type { ReactNode } from 'react';
import { useTabStrip } from '../../widgets/useTabStrip';

export interface SubTab {
  id: string;
  label: string;
  marker?: ReactNode;
}

/** A row of sub-tabs; the chosen one is kept by the caller. */
export function SubTabs({
  tabs,
  shown,
  onChoose,
}: {
  tabs: SubTab[];
  shown: string;
  onChoose: (id: string) => void;
}) {
  const strip = useTabStrip<HTMLDivElement>(shown);
  return (
    <div ref={strip} className="panel-tabs" role="tablist">
      {tabs.map((p) => (
        <button
          key={p.id}
          type="button"
          role="tab"
          aria-selected={p.id === shown}
          className={`panel-tab${p.id === shown ? ' is-active' : ''}`}
          onClick={() => onChoose(p.id)}
        >
          {p.label}
          {p.marker}
        </button>
      ))}
    </div>
  );
}
