import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useVirtualizer } from '@tanstack/react-virtual';
import { t } from '../../i18n';
import {
  dropPlan,
  dropPosition,
  flattenTree,
  parentNodeId,
  requestCounts,
  type DragSubject,
  type DropPosition,
  type TreeRow,
} from '../../logic/tree';
import { openMenu } from '../../stores/ui';
import { activeNodeOf, openCollection, openFolder, openRequest } from '../../stores/tabLinks';
import { useTabs } from '../../stores/tabs';
import { applyDrop, deleteNode, newRequest } from '../../stores/treeOps';
import { useWorkspace, workspaceStore } from '../../stores/workspace';
import { EmptyTree } from './EmptyTree';
import { rowMenu } from './rowMenu';
import { TreeRowView } from './TreeRowView';

const ROW_HEIGHT = 28;
// Rows drawn beyond the visible ones on each side. Scrolling redraws every row that changes,
// so more rows cost each frame more; a few cover the compositor scrolling ahead of the page.
const OVERSCAN = 6;
const HOVER_OPEN_MS = 650;

interface Marker {
  id: string;
  position: DropPosition;
}

/** The rows of the tree, rebuilt only when one of the five fields they come from changes. */
function useTreeRows(): TreeRow[] {
  const collectionOrder = useWorkspace((s) => s.collectionOrder);
  const collections = useWorkspace((s) => s.collections);
  const items = useWorkspace((s) => s.items);
  const children = useWorkspace((s) => s.children);
  const expanded = useWorkspace((s) => s.expanded);
  // Counting 100,000 requests is kept out of opening and closing folders.
  const counts = useMemo(() => requestCounts(items), [items]);
  return useMemo(
    () => flattenTree({ collectionOrder, collections, items, children, expanded }, counts),
    [collectionOrder, collections, items, children, expanded, counts],
  );
}

function rowElement(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? target.closest<HTMLElement>('.tree-row') : null;
}

/** Height of the pointer within a row: 0 at its top, 1 at its bottom. */
function pointerRatio(row: HTMLElement, clientY: number): number {
  const rect = row.getBoundingClientRect();
  return rect.height > 0 ? (clientY - rect.top) / rect.height : 0;
}

/** The virtual tree of collections, folders and requests with its pointer, key and drag rules. */
export function CollectionTree() {
  const rows = useTreeRows();
  const selectedId = useWorkspace((s) => s.selectedId);
  const renamingId = useWorkspace((s) => s.renamingId);
  const activeId = useTabs(activeNodeOf);
  const [marker, setMarker] = useState<Marker | null>(null);
  // Only the row under the pointer and the selected one carry their action buttons: the others
  // would only be drawn hidden, and refilled on every scroll step.
  const [hovered, setHovered] = useState<string | null>(null);
  const hoveredRef = useRef<string | null>(null);
  const hover = (id: string | null) => {
    if (hoveredRef.current === id) return;
    hoveredRef.current = id;
    setHovered(id);
  };

  const scroller = useRef<HTMLDivElement>(null);
  const dragging = useRef<DragSubject | null>(null);
  const hoverTimer = useRef<{ id: string; timer: ReturnType<typeof setTimeout> } | null>(null);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;

  // The virtualizer measures every row again whenever this function changes, so it changes only
  // with the rows: a new one on each render would re-measure 100,000 rows per scroll step.
  const getItemKey = useCallback((index: number) => rows[index]?.id ?? index, [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
    getItemKey,
  });

  const indexOf = useCallback((id: string | null) => {
    if (id === null) return -1;
    return rowsRef.current.findIndex((r) => r.id === id);
  }, []);

  const reveal = useCallback(
    (id: string | null) => {
      const index = indexOf(id);
      if (index >= 0) virtualizer.scrollToIndex(index, { align: 'auto' });
    },
    [indexOf, virtualizer],
  );

  // The active tab's node comes into view whenever the active tab changes.
  useEffect(() => {
    if (activeId) reveal(activeId);
  }, [activeId, reveal]);

  const rowAt = (target: EventTarget | null): { row: TreeRow; el: HTMLElement } | null => {
    const el = rowElement(target);
    if (!el) return null;
    const row = rowsRef.current[Number(el.dataset.index)];
    return row && row.id === el.dataset.id ? { row, el } : null;
  };

  const focusTree = () => scroller.current?.focus({ preventScroll: true });

  // ---- Pointer ----

  const onClick = (e: React.MouseEvent) => {
    const hit = rowAt(e.target);
    if (!hit) return;
    const { row } = hit;
    const ws = workspaceStore.getState();
    const action = (e.target as Element).closest<HTMLElement>('[data-action]')?.dataset.action;
    if (action === 'more') {
      ws.select(row.id);
      const button = (e.target as Element).closest('button')!;
      openMenu(button.getBoundingClientRect(), rowMenu(row), { minWidth: 200 });
      return;
    }
    if (action === 'add-request') {
      ws.select(row.id);
      if (row.type === 'collection') void newRequest(row.id, null);
      else if (row.type === 'folder') void newRequest(row.collectionId, row.id);
      return;
    }
    ws.select(row.id);
    focusTree();
    if (row.type === 'request') openRequest(row.id, !(e.metaKey || e.ctrlKey));
    else ws.toggle(row.id);
  };

  const onDoubleClick = (e: React.MouseEvent) => {
    const hit = rowAt(e.target);
    if (!hit || (e.target as Element).closest('[data-action]')) return;
    const { row } = hit;
    if (row.type === 'request') openRequest(row.id, false);
    else if (row.type === 'folder') openFolder(row.id);
    else openCollection(row.id);
  };

  const onContextMenu = (e: React.MouseEvent) => {
    const hit = rowAt(e.target);
    if (hit) {
      e.preventDefault();
      workspaceStore.getState().select(hit.row.id);
      openMenu(e, rowMenu(hit.row), { minWidth: 200 });
      return;
    }
    // The menu key (or Shift+F10) on the focused tree: the event names the tree, not a row, so
    // the menu is the selected row's, under that row.
    if (e.target !== scroller.current) return;
    const index = indexOf(workspaceStore.getState().selectedId);
    const row = rowsRef.current[index];
    if (!row) return;
    e.preventDefault();
    virtualizer.scrollToIndex(index, { align: 'auto' });
    requestAnimationFrame(() => {
      const el = scroller.current?.querySelector(`.tree-row[data-id="${CSS.escape(row.id)}"]`);
      if (el) openMenu(el.getBoundingClientRect(), rowMenu(row), { minWidth: 200 });
    });
  };

  // ---- Keyboard ----

  const selectByKey = (index: number) => {
    const row = rowsRef.current[index];
    if (!row) return;
    workspaceStore.getState().select(row.id);
    virtualizer.scrollToIndex(index, { align: 'auto' });
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    const ws = workspaceStore.getState();
    if (ws.renamingId !== null || e.target !== scroller.current) return;
    const list = rowsRef.current;
    const index = indexOf(ws.selectedId);
    const row = index >= 0 ? list[index] : null;
    const container = row && row.type !== 'request';
    let handled = true;
    switch (e.key) {
      case 'ArrowDown':
        selectByKey(index < 0 ? 0 : Math.min(index + 1, list.length - 1));
        break;
      case 'ArrowUp':
        selectByKey(index < 0 ? 0 : Math.max(index - 1, 0));
        break;
      case 'ArrowRight':
        if (row && container && !row.open) ws.setExpanded(row.id, true);
        else if (row && container) selectByKey(Math.min(index + 1, list.length - 1));
        else handled = false;
        break;
      case 'ArrowLeft':
        if (row && container && row.open) ws.setExpanded(row.id, false);
        else if (row) {
          const parent = parentNodeId(row);
          if (parent !== null) selectByKey(indexOf(parent));
        } else handled = false;
        break;
      case 'Enter':
        if (!row) handled = false;
        else if (row.type === 'request') openRequest(row.id, false);
        else ws.toggle(row.id);
        break;
      case ' ':
        if (row?.type === 'request') openRequest(row.id, true);
        else handled = false;
        break;
      case 'F2':
        if (row) ws.startRename(row.id);
        else handled = false;
        break;
      case 'Delete':
      case 'Backspace':
        if (row && (e.key === 'Delete' || e.metaKey)) {
          void deleteNode(row.type === 'collection' ? 'collection' : 'item', row.id);
        } else handled = false;
        break;
      default:
        handled = false;
    }
    if (handled) e.preventDefault();
  };

  // ---- Dragging ----

  // Drawn at once rather than on React's next turn: the marker must follow the pointer, and a
  // browser busy with a drag may hold back scheduled work until the drop.
  const markerRef = useRef<Marker | null>(null);
  const showMarker = (next: Marker | null) => {
    const now = markerRef.current;
    if (now === next || (now && next && now.id === next.id && now.position === next.position))
      return;
    markerRef.current = next;
    flushSync(() => setMarker(next));
  };

  const clearHoverTimer = () => {
    if (hoverTimer.current) clearTimeout(hoverTimer.current.timer);
    hoverTimer.current = null;
  };

  const endDrag = () => {
    dragging.current = null;
    clearHoverTimer();
    markerRef.current = null;
    setMarker(null);
  };

  useEffect(() => clearHoverTimer, []);

  const onDragStart = (e: React.DragEvent) => {
    const hit = rowAt(e.target);
    if (!hit || workspaceStore.getState().renamingId !== null) {
      e.preventDefault();
      return;
    }
    dragging.current = { type: hit.row.type, id: hit.row.id };
    e.dataTransfer.setData('text/plain', hit.row.name);
    e.dataTransfer.effectAllowed = 'move';
  };

  const markerFor = (e: React.DragEvent): { row: TreeRow; position: DropPosition } | null => {
    const subject = dragging.current;
    const hit = rowAt(e.target);
    if (!subject || !hit) return null;
    const position = dropPosition(
      subject,
      hit.row,
      pointerRatio(hit.el, e.clientY),
      workspaceStore.getState().items,
    );
    return position ? { row: hit.row, position } : null;
  };

  const onDragOver = (e: React.DragEvent) => {
    if (!dragging.current) return;
    const found = markerFor(e);
    if (!found) {
      clearHoverTimer();
      showMarker(null);
      return;
    }
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
    const { row, position } = found;
    showMarker({ id: row.id, position });
    // Hovering inside a closed container opens it after a moment; one timer at a time.
    const wantsOpen = position === 'inside' && row.type !== 'request' && !row.open;
    if (!wantsOpen) clearHoverTimer();
    else if (hoverTimer.current?.id !== row.id) {
      clearHoverTimer();
      const timer = setTimeout(() => {
        hoverTimer.current = null;
        workspaceStore.getState().setExpanded(row.id, true);
      }, HOVER_OPEN_MS);
      hoverTimer.current = { id: row.id, timer };
    }
  };

  const onDragLeave = (e: React.DragEvent) => {
    // Leaving one row for another also fires this, and browsers often give no related target:
    // only a pointer outside the tree's box means the tree was left.
    const box = scroller.current?.getBoundingClientRect();
    const inside =
      box &&
      e.clientX > box.left &&
      e.clientX < box.right &&
      e.clientY > box.top &&
      e.clientY < box.bottom;
    if (inside) return;
    clearHoverTimer();
    showMarker(null);
  };

  const onDrop = (e: React.DragEvent) => {
    const subject = dragging.current;
    const found = markerFor(e);
    endDrag();
    if (!subject || !found) return;
    e.preventDefault();
    const ws = workspaceStore.getState();
    const plan = dropPlan(subject, found.row, found.position, ws);
    if (plan) void applyDrop(plan);
  };

  if (rows.length === 0) return <EmptyTree />;

  return (
    <div
      ref={scroller}
      className="tree"
      role="tree"
      aria-label={t('Collections')}
      tabIndex={0}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onContextMenu={onContextMenu}
      onKeyDown={onKeyDown}
      onDragStart={onDragStart}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
      onDragEnd={endDrag}
      onMouseOver={(e) => hover(rowElement(e.target)?.dataset.id ?? null)}
      onMouseLeave={() => hover(null)}
    >
      <div className="tree-canvas" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((v, slot) => {
          const row = rows[v.index];
          // Keyed by place on screen, so scrolling refills the same elements instead of building
          // new ones for every row that comes into view. A row being renamed keeps its own key:
          // its field must not move to another row.
          return (
            <TreeRowView
              key={row.id === renamingId ? `rename:${row.id}` : slot}
              row={row}
              index={v.index}
              top={v.start}
              selected={row.id === selectedId}
              active={row.id === activeId}
              renaming={row.id === renamingId}
              actions={row.id === hovered || row.id === selectedId}
              marker={marker?.id === row.id ? marker.position : null}
            />
          );
        })}
      </div>
    </div>
  );
}
