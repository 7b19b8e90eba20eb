import {
  Braces,
  CircleHelp,
  Copy,
  Download,
  ExternalLink,
  FilePlus,
  FolderPlus,
  Pencil,
  SquarePen,
  Terminal,
  Trash2,
} from 'lucide-react';
import { t } from '../../i18n';
import type { TreeRow } from '../../logic/tree';
import type { MenuItem } from '../../stores/ui';
import {
  deleteNode,
  duplicateItem,
  exportCollection,
  newFolder,
  newRequest,
} from '../../stores/treeOps';
import {
  checkUndefinedVariables,
  copySavedAsCurl,
  openCollection,
  openFolder,
  openRequest,
} from '../../stores/tabLinks';
import { workspaceStore } from '../../stores/workspace';

const separator: MenuItem = { kind: 'separator' };

const rename = (id: string): MenuItem => ({
  label: t('Rename'),
  icon: Pencil,
  shortcut: 'F2',
  onSelect: () => workspaceStore.getState().startRename(id),
});

/** The context menu of a tree row, by the row's kind. */
export function rowMenu(row: TreeRow): MenuItem[] {
  if (row.type === 'collection') {
    return [
      { label: t('Add request'), icon: FilePlus, onSelect: () => void newRequest(row.id, null) },
      { label: t('Add folder'), icon: FolderPlus, onSelect: () => void newFolder(row.id, null) },
      separator,
      { label: t('Edit collection'), icon: SquarePen, onSelect: () => openCollection(row.id) },
      {
        label: t('Variables'),
        icon: Braces,
        onSelect: () => openCollection(row.id, 'variables'),
      },
      {
        label: t('Undefined variables…'),
        icon: CircleHelp,
        onSelect: () => checkUndefinedVariables(row.id),
      },
      rename(row.id),
      { label: t('Export…'), icon: Download, onSelect: () => void exportCollection(row.id) },
      separator,
      {
        label: t('Delete'),
        icon: Trash2,
        danger: true,
        onSelect: () => void deleteNode('collection', row.id),
      },
    ];
  }
  if (row.type === 'folder') {
    return [
      {
        label: t('Add request'),
        icon: FilePlus,
        onSelect: () => void newRequest(row.collectionId, row.id),
      },
      {
        label: t('Add folder'),
        icon: FolderPlus,
        onSelect: () => void newFolder(row.collectionId, row.id),
      },
      separator,
      { label: t('Edit folder'), icon: SquarePen, onSelect: () => openFolder(row.id) },
      rename(row.id),
      { label: t('Duplicate'), icon: Copy, onSelect: () => void duplicateItem(row.id) },
      separator,
      {
        label: t('Delete'),
        icon: Trash2,
        danger: true,
        onSelect: () => void deleteNode('item', row.id),
      },
    ];
  }
  return [
    {
      label: t('Open in a new tab'),
      icon: ExternalLink,
      onSelect: () => openRequest(row.id, false),
    },
    rename(row.id),
    { label: t('Duplicate'), icon: Copy, onSelect: () => void duplicateItem(row.id) },
    { label: t('Copy as cURL'), icon: Terminal, onSelect: () => void copySavedAsCurl(row.id) },
    separator,
    {
      label: t('Delete'),
      icon: Trash2,
      danger: true,
      onSelect: () => void deleteNode('item', row.id),
    },
  ];
}
