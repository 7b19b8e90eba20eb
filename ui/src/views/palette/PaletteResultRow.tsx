import { memo } from 'react';
import {
  Cookie,
  Download,
  FilePlus,
  Layers,
  Library,
  Moon,
  RefreshCw,
  Settings,
  Sparkles,
  Sun,
  Terminal,
  type LucideIcon,
} from 'lucide-react';
import { urlWithoutScheme } from '../../logic/format';
import type { PaletteResult } from '../../logic/search';
import { MethodBadge } from '../sidebar/MethodBadge';
import { MarkedText } from './MarkedText';

const COMMAND_ICONS: Record<string, LucideIcon> = {
  new_request: FilePlus,
  new_collection: Library,
  import: Download,
  settings: Settings,
  cookies: Cookie,
  sample: Sparkles,
  updates: RefreshCw,
};

function commandIcon(id: string, title: string): LucideIcon {
  if (id === 'theme') return /dark|тёмн/i.test(title) ? Moon : Sun;
  if (id.startsWith('env:')) return Layers;
  return COMMAND_ICONS[id] ?? Terminal;
}

interface Props {
  result: PaletteResult;
  index: number;
  /** How many entries the list holds: only those in view are drawn. */
  count: number;
  top: number;
  height: number;
  selected: boolean;
}

/**
 * Every key press makes new result objects; a row showing the same entry with the same marks
 * as before is left alone, so narrowing a query redraws only the rows that changed.
 */
function sameRow(a: Props, b: Props): boolean {
  if (
    a.index !== b.index ||
    a.selected !== b.selected ||
    a.count !== b.count ||
    a.top !== b.top ||
    a.height !== b.height
  )
    return false;
  const x = a.result;
  const y = b.result;
  if (
    x.kind === 'request'
      ? y.kind !== 'request' || x.request !== y.request
      : y.kind !== 'command' || x.command !== y.command
  )
    return false;
  return (
    x.highlights.length === y.highlights.length &&
    x.highlights.every((p, i) => p === y.highlights[i])
  );
}

/** One entry of the palette: a request with its place and URL, or a command with its shortcut. */
export const PaletteResultRow = memo(function PaletteResultRow({
  result,
  index,
  count,
  top,
  height,
  selected,
}: Props) {
  const className = selected ? 'palette-row is-selected' : 'palette-row';
  const place = {
    role: 'option',
    'aria-selected': selected,
    'aria-setsize': count,
    'aria-posinset': index + 1,
    id: `palette-option-${index}`,
    'data-index': index,
    style: { transform: `translateY(${top}px)`, height },
  } as const;
  if (result.kind === 'request') {
    const { request } = result;
    return (
      <div className={className} {...place}>
        <MethodBadge method={request.method} />
        <div className="palette-row-text">
          <div className="palette-row-title">
            <MarkedText text={request.name} positions={result.highlights} />
          </div>
          <div className="palette-row-sub">
            {request.path && <span className="palette-row-path">{request.path}</span>}
            {request.url && (
              <span className="palette-row-url">{urlWithoutScheme(request.url)}</span>
            )}
          </div>
        </div>
      </div>
    );
  }
  const { command } = result;
  const Icon = commandIcon(command.id, command.title);
  return (
    <div className={`${className} palette-row-command`} {...place}>
      <Icon className="palette-command-icon" size={15} aria-hidden="true" />
      <div className="palette-row-title">
        <MarkedText text={command.title} positions={result.highlights} />
      </div>
      {command.hint && <kbd className="kbd palette-hint">{command.hint}</kbd>}
    </div>
  );
}, sameRow);
