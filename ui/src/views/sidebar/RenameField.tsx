import { useEffect, useRef } from 'react';
import { t } from '../../i18n';
import { renameNode } from '../../stores/treeOps';
import { workspaceStore } from '../../stores/workspace';

interface Props {
  id: string;
  kind: 'collection' | 'item';
  name: string;
}

const stop = (e: { stopPropagation(): void }) => e.stopPropagation();

/**
 * The text field a row shows while it is renamed. Enter or leaving the field commits, Escape
 * cancels; whichever comes first decides, so the blur that follows Enter does nothing more.
 */
export function RenameField({ id, kind, name }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const done = useRef(false);

  useEffect(() => {
    const el = input.current;
    if (!el) return;
    el.focus({ preventScroll: true });
    el.select();
  }, []);

  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    const value = input.current?.value.trim() ?? '';
    const ws = workspaceStore.getState();
    if (ws.renamingId === id) ws.startRename(null);
    // Give the keyboard back to the tree, which the field took it from.
    const tree = input.current?.closest<HTMLElement>('[role="tree"]');
    if (tree && document.activeElement === input.current) tree.focus({ preventScroll: true });
    if (commit && value && value !== name) void renameNode(kind, id, value);
  };

  return (
    <input
      ref={input}
      className="tree-rename"
      defaultValue={name}
      aria-label={t('Rename')}
      spellCheck={false}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') {
          e.preventDefault();
          finish(true);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
      onClick={stop}
      onDoubleClick={stop}
      onMouseDown={stop}
      onContextMenu={stop}
      onDragStart={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    />
  );
}
