import { memo } from 'react';
import { ChevronRight, Folder, FolderOpen, Library, MoreHorizontal, Plus } from 'lucide-react';
import { t } from '../../i18n';
import { rowIndent, type DropPosition, type TreeRow } from '../../logic/tree';
import { MethodBadge } from './MethodBadge';
import { RenameField } from './RenameField';

interface Props {
  row: TreeRow;
  index: number;
  top: number;
  selected: boolean;
  active: boolean;
  renaming: boolean;
  /** Whether the row carries its action buttons (shown while the pointer is over it). */
  actions: boolean;
  marker: DropPosition | null;
}

/**
 * One row of the collection tree. Pointer and drag events are handled once by the tree through
 * `data-index` and `data-action`, so rows carry no handlers of their own and re-render only
 * when one of their props changes.
 */
export const TreeRowView = memo(function TreeRowView({
  row,
  index,
  top,
  selected,
  active,
  renaming,
  actions,
  marker,
}: Props) {
  const classes = ['tree-row', `tree-row-${row.type}`];
  if (selected) classes.push('is-selected');
  if (active) classes.push('is-active');
  if (marker) classes.push(`drop-${marker}`);
  const container = row.type !== 'request';
  return (
    <div
      className={classes.join(' ')}
      role="treeitem"
      aria-level={row.depth + 1}
      aria-selected={selected}
      aria-expanded={container ? row.open : undefined}
      data-index={index}
      data-id={row.id}
      draggable={!renaming}
      style={{ transform: `translateY(${top}px)`, paddingLeft: rowIndent(row.depth) }}
    >
      {container ? (
        <ChevronRight
          className={row.open ? 'tree-chevron is-open' : 'tree-chevron'}
          size={14}
          aria-hidden="true"
        />
      ) : (
        <span className="tree-chevron-space" />
      )}
      {row.type === 'collection' && <Library className="tree-icon" size={15} aria-hidden="true" />}
      {row.type === 'folder' &&
        (row.open ? (
          <FolderOpen className="tree-icon" size={15} aria-hidden="true" />
        ) : (
          <Folder className="tree-icon" size={15} aria-hidden="true" />
        ))}
      {row.type === 'request' && <MethodBadge method={row.method} />}
      {renaming ? (
        <RenameField
          id={row.id}
          kind={row.type === 'collection' ? 'collection' : 'item'}
          name={row.name}
        />
      ) : (
        <span className="tree-name" title={row.name}>
          {row.name}
        </span>
      )}
      {row.type === 'collection' && !renaming && <span className="tree-count">{row.count}</span>}
      {actions && !renaming && (
        <span className="tree-actions">
          {container && (
            <button
              type="button"
              className="icon-btn sm tree-action"
              data-action="add-request"
              aria-label={t('Add request')}
              title={t('Add request')}
              tabIndex={-1}
            >
              <Plus size={14} aria-hidden="true" />
            </button>
          )}
          <button
            type="button"
            className="icon-btn sm tree-action"
            data-action="more"
            aria-label={t('More')}
            title={t('More')}
            tabIndex={-1}
          >
            <MoreHorizontal size={14} aria-hidden="true" />
          </button>
        </span>
      )}
    </div>
  );
});
