import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { useShallow } from 'zustand/react/shallow';
import { t } from '../../i18n';
import { modifierText } from '../../logic/commands';
import { isMacPlatform } from '../../logic/shortcuts';
import {
  PALETTE_HEADING_HEIGHT,
  PaletteSearch,
  entriesBetween,
  paletteCommands,
  paletteLayout,
  paletteRequests,
  prepareRequests,
  scrollToShow,
} from '../../logic/palette';
import type { PaletteResult } from '../../logic/search';
import type { CollectionRecord, ItemSummary } from '../../logic/types';
import { pageIsDark, runPaletteCommand } from '../../stores/commandHandlers';
import { openRequest, openRequestIdsOf } from '../../stores/tabLinks';
import { useTabs } from '../../stores/tabs';
import { uiStore, useUi } from '../../stores/ui';
import { useWorkspace, workspaceStore } from '../../stores/workspace';
import { PaletteResultRow } from './PaletteResultRow';
import './palette.css';

// Preparing 100,000 entries takes a moment: it is done once per workspace change, not per
// opening of the palette.
let cache: {
  items: Readonly<Record<string, ItemSummary>>;
  collections: Readonly<Record<string, CollectionRecord>>;
  search: PaletteSearch;
} | null = null;

function searchFor(
  items: Readonly<Record<string, ItemSummary>>,
  collections: Readonly<Record<string, CollectionRecord>>,
): PaletteSearch {
  if (!cache || cache.items !== items || cache.collections !== collections) {
    const requests = paletteRequests(items, collections);
    cache = { items, collections, search: new PaletteSearch(prepareRequests(requests), requests) };
  }
  return cache.search;
}

// One element for every drawing: React then leaves the icon alone on each key press.
const SEARCH_ICON = <Search size={16} aria-hidden="true" />;

const close = () => uiStore.getState().set({ paletteOpen: false });

// The list is never taller than the palette itself, so drawing this much below the scroll
// position covers it without measuring; a couple of entries more on each side cover a scroll
// the compositor runs ahead of the page.
const LIST_MOST = 560;
const OVERSCAN_PX = 90;

function openResult(result: PaletteResult, permanent: boolean) {
  close();
  if (result.kind === 'request') {
    const ws = workspaceStore.getState();
    ws.expandTo(result.request.id);
    ws.select(result.request.id);
    openRequest(result.request.id, !permanent);
  } else {
    runPaletteCommand(result.command.id);
  }
}

/** The search palette; renders nothing while closed. */
export function SearchPalette() {
  const open = useUi((s) => s.paletteOpen);
  return open ? <PaletteBox /> : null;
}

function PaletteBox() {
  const items = useWorkspace((s) => s.items);
  const collections = useWorkspace((s) => s.collections);
  const environments = useWorkspace((s) => s.environments);
  const openIds = useTabs(useShallow(openRequestIdsOf));
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const returnFocus = useRef<Element | null>(document.activeElement);

  const search = useMemo(() => searchFor(items, collections), [items, collections]);
  const commands = useMemo(
    () => paletteCommands({ dark: pageIsDark(), environments }),
    [environments],
  );
  const { results, hasQuery } = useMemo(
    () => search.results(query, commands, openIds),
    [search, query, commands, openIds],
  );
  const layout = useMemo(() => paletteLayout(results), [results]);

  useEffect(() => {
    input.current?.focus();
    const back = returnFocus.current;
    return () => {
      if (back instanceof HTMLElement && back.isConnected) back.focus({ preventScroll: true });
    };
  }, []);

  // Scrolling is written, never read back after a change: the list's position is known from
  // its scroll events, so a key press costs the browser no layout of its own.
  const scrollTo = (top: number) => {
    if (top === scrollTop) return;
    if (list.current) list.current.scrollTop = top;
    setScrollTop(top);
  };

  // The selected entry stays in view as it moves. Called from key handlers, before anything
  // changed on the page, so the list's height is read without laying anything out again.
  const select = (index: number) => {
    setSelected(index);
    const box = list.current;
    if (box) scrollTo(scrollToShow(layout, index, scrollTop, box.clientHeight));
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      select(Math.max(0, Math.min(selected + 1, results.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      select(Math.max(selected - 1, 0));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const result = results[selected];
      if (result) openResult(result, isMacPlatform() ? e.metaKey : e.ctrlKey);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close();
    }
  };

  const indexAt = (target: EventTarget | null) => {
    const row = target instanceof Element ? target.closest<HTMLElement>('[data-index]') : null;
    return row ? Number(row.dataset.index) : -1;
  };

  const headingOf = (index: number) =>
    results[index].kind === 'request'
      ? hasQuery
        ? t('Requests')
        : t('Recent and open')
      : t('Commands');

  const [first, last] = entriesBetween(
    layout,
    scrollTop - OVERSCAN_PX,
    scrollTop + LIST_MOST + OVERSCAN_PX,
  );
  const rows: React.ReactNode[] = [];
  for (let i = first; i <= last; i++) {
    const headingTop = layout.headings.get(i);
    if (headingTop !== undefined)
      rows.push(<PaletteHeading key={results[i].kind} text={headingOf(i)} top={headingTop} />);
    // Keyed by place: a key press refills the same rows instead of replacing them. Rows keep
    // no state of their own, so nothing carries over to another result.
    rows.push(
      <PaletteResultRow
        key={i - first}
        result={results[i]}
        index={i}
        count={results.length}
        top={layout.tops[i]}
        height={layout.heights[i]}
        selected={i === selected}
      />,
    );
  }

  return (
    <div
      className="palette-overlay"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="palette" role="dialog" aria-label={t('Search')} onKeyDown={onKeyDown}>
        <div className="palette-field">
          {SEARCH_ICON}
          <input
            ref={input}
            type="text"
            role="combobox"
            aria-expanded="true"
            aria-controls="palette-results"
            aria-activedescendant={results.length ? `palette-option-${selected}` : undefined}
            aria-label={t('Search')}
            placeholder={t('Search requests by name, URL or folder…   Type > for commands')}
            spellCheck={false}
            autoComplete="off"
            value={query}
            onChange={(e) => {
              setQuery(e.target.value);
              setSelected(0);
              // Each query's results start at the top.
              scrollTo(0);
            }}
          />
        </div>
        <div
          ref={list}
          className="palette-results"
          id="palette-results"
          role="listbox"
          aria-label={t('Search')}
          onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
          onMouseMove={(e) => {
            const i = indexAt(e.target);
            if (i >= 0 && i !== selected) setSelected(i);
          }}
          onClick={(e) => {
            const i = indexAt(e.target);
            if (i >= 0 && results[i])
              openResult(results[i], isMacPlatform() ? e.metaKey : e.ctrlKey);
          }}
        >
          {results.length === 0 ? (
            <div className="palette-empty">{t('Nothing found')}</div>
          ) : (
            <div className="palette-canvas" style={{ height: layout.total }}>
              {rows}
            </div>
          )}
        </div>
        <PaletteHints />
      </div>
    </div>
  );
}

function PaletteHeading({ text, top }: { text: string; top: number }) {
  return (
    <div
      className="palette-heading"
      role="presentation"
      style={{ transform: `translateY(${top}px)`, height: PALETTE_HEADING_HEIGHT }}
    >
      {text}
    </div>
  );
}

/** The key hints at the foot of the palette: the same on every key press, so drawn once. */
const PaletteHints = memo(function PaletteHints() {
  return (
    <div className="palette-hints" aria-hidden="true">
      <span>
        <kbd className="kbd">↑</kbd>
        <kbd className="kbd">↓</kbd> {t('move')}
      </span>
      <span>
        <kbd className="kbd">↵</kbd> {t('open')}
      </span>
      <span>
        <kbd className="kbd">{modifierText()}</kbd>
        <kbd className="kbd">↵</kbd> {t('open in a new tab')}
      </span>
      <span>
        <kbd className="kbd">esc</kbd> {t('close')}
      </span>
    </div>
  );
});
