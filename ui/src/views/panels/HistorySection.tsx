import { useEffect, useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Copy, ExternalLink, History, Search, Trash2 } from 'lucide-react';
import { currentLanguage, t } from '../../i18n';
import type { HistoryEntry } from '../../adapter/types';
import { dayLabel } from '../../logic/format';
import { filterHistory, historyRows, rowHeight, type HistoryRow } from '../../logic/historyRules';
import { historyStore, useHistory } from '../../stores/history';
import { openHistoryEntry } from '../../stores/tabActions';
import { confirm, guarded, openMenu, toast, useUi, type MenuAnchor } from '../../stores/ui';
import { copyText } from '../frame/clipboard';
import { HistoryEntryRow } from './HistoryEntryRow';
import './panels.css';

const OVERSCAN = 12;

function entryMenu(entry: HistoryEntry) {
  return [
    {
      label: t('Open in a new tab'),
      icon: ExternalLink,
      onSelect: () => void openHistoryEntry(entry.id),
    },
    {
      label: t('Copy URL'),
      icon: Copy,
      onSelect: async () => {
        if (await copyText(entry.url)) toast(t('URL copied'), 'success');
      },
    },
    { kind: 'separator' as const },
    {
      label: t('Delete'),
      icon: Trash2,
      danger: true,
      onSelect: () =>
        void guarded('Cannot delete: {error}', () => historyStore.getState().remove(entry.id)),
    },
  ];
}

async function clearHistory() {
  const answer = await confirm({
    title: t('Clear the request history?'),
    message: t('All history entries and stored responses will be deleted.'),
    buttons: [
      { label: t('Cancel'), value: 'cancel' },
      { label: t('Clear'), value: 'clear', kind: 'danger' },
    ],
  });
  if (answer === 'clear')
    await guarded('Cannot delete: {error}', () => historyStore.getState().clear());
}

/** Every send, newest first under day headings; a click reopens one with its response. */
export function HistorySection() {
  const entries = useHistory((s) => s.entries);
  const loaded = useHistory((s) => s.loaded);
  const version = useUi((s) => s.historyVersion);
  const filter = useHistory((s) => s.filter);
  const [cursor, setCursor] = useState<number | null>(null);
  const scroller = useRef<HTMLDivElement>(null);

  // Shown, and after every send: history failures outside a user action stay quiet.
  useEffect(() => {
    historyStore
      .getState()
      .load()
      .catch(() => {});
  }, [version]);

  const language = currentLanguage();
  const rows: HistoryRow[] = useMemo(
    () => historyRows(filterHistory(entries, filter), (ms) => dayLabel(ms)),
    // Day labels are words of the current language.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [entries, filter, language],
  );
  const rowsRef = useRef(rows);
  rowsRef.current = rows;

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => rowHeight(rowsRef.current[index]),
    overscan: OVERSCAN,
    getItemKey: (index) => rows[index]?.key ?? index,
  });
  // Heights depend on the kind of row, which a filter change moves around.
  useEffect(() => virtualizer.measure(), [rows, virtualizer]);

  const entryAt = (target: EventTarget | null): { entry: HistoryEntry; el: HTMLElement } | null => {
    const el = target instanceof Element ? target.closest<HTMLElement>('.history-row') : null;
    if (!el) return null;
    const row = rowsRef.current[Number(el.dataset.index)];
    return row?.kind === 'entry' ? { entry: row.entry, el } : null;
  };

  const showMenu = (anchor: MenuAnchor, entry: HistoryEntry) =>
    openMenu(anchor, entryMenu(entry), { minWidth: 190 });

  const moveCursor = (step: number) => {
    const list = rowsRef.current;
    let i = cursor ?? (step > 0 ? -1 : list.length);
    do i += step;
    while (i >= 0 && i < list.length && list[i].kind !== 'entry');
    if (i < 0 || i >= list.length) return;
    setCursor(i);
    virtualizer.scrollToIndex(i, { align: 'auto' });
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    const row = cursor === null ? undefined : rowsRef.current[cursor];
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      moveCursor(e.key === 'ArrowDown' ? 1 : -1);
    } else if (e.key === 'Enter' && row?.kind === 'entry') {
      e.preventDefault();
      void openHistoryEntry(row.entry.id);
    } else if (
      (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) &&
      row?.kind === 'entry'
    ) {
      e.preventDefault();
      const el = scroller.current?.querySelector(`.history-row[data-index="${cursor}"]`);
      if (el) showMenu(el.getBoundingClientRect(), row.entry);
    }
  };

  const hasEntries = entries.length > 0;

  return (
    <div className="history-section">
      <div className="history-head">
        <span className="history-head-title">{t('History')}</span>
        {hasEntries && (
          <button
            type="button"
            className="icon-btn sm"
            title={t('Clear history')}
            aria-label={t('Clear history')}
            onClick={() => void clearHistory()}
          >
            <Trash2 size={14} aria-hidden="true" />
          </button>
        )}
      </div>
      {hasEntries && (
        <div className="history-filter panel-filter">
          <Search size={14} aria-hidden="true" />
          <input
            className="input"
            type="search"
            value={filter}
            placeholder={t('Filter by URL, method or status')}
            aria-label={t('Filter by URL, method or status')}
            spellCheck={false}
            onChange={(e) => {
              historyStore.getState().setFilter(e.target.value);
              setCursor(null);
            }}
          />
        </div>
      )}
      {!hasEntries ? (
        loaded && (
          <div className="tree-empty">
            <History className="tree-empty-icon" size={28} aria-hidden="true" />
            <div className="tree-empty-text">
              {t('Every request you send is saved here, with its response.')}
            </div>
          </div>
        )
      ) : (
        <div
          ref={scroller}
          className="history-list"
          role="listbox"
          aria-label={t('History')}
          tabIndex={0}
          onKeyDown={onKeyDown}
          onClick={(e) => {
            const hit = entryAt(e.target);
            if (hit) {
              setCursor(Number(hit.el.dataset.index));
              void openHistoryEntry(hit.entry.id);
            }
          }}
          onContextMenu={(e) => {
            const hit = entryAt(e.target);
            if (!hit) return;
            setCursor(Number(hit.el.dataset.index));
            showMenu(e, hit.entry);
          }}
        >
          <div className="history-canvas" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows[item.index];
              if (!row) return null;
              const style = { transform: `translateY(${item.start}px)`, height: item.size };
              if (row.kind === 'day') {
                return (
                  <div key={row.key} className="history-day" role="presentation" style={style}>
                    {row.label}
                  </div>
                );
              }
              return (
                <HistoryEntryRow
                  key={row.key}
                  entry={row.entry}
                  index={item.index}
                  current={cursor === item.index}
                  style={style}
                />
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}
