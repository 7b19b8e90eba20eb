import type { ReactNode } from 'react';
import { useTabStrip } from './useTabStrip';

export interface SubTab<Id extends string = string> {
  id: Id;
  label: string;
  marker?: ReactNode;
}

/** A row of sub-tabs; the chosen one is kept by the caller. */
export function SubTabs<Id extends string>({
  tabs,
  shown,
  onChoose,
}: {
  tabs: SubTab<Id>[];
  shown: Id;
  onChoose: (id: Id) => void;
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
