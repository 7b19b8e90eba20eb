import { Copy, Download, Pencil, Power, PowerOff, Trash2 } from 'lucide-react';
import { t } from '../../i18n';
import {
  deleteEnvironment,
  duplicateEnvironment,
  exportEnvironment,
  renameEnvironment,
  setActiveEnvironment,
} from '../../stores/environmentOps';
import type { MenuItem } from '../../stores/ui';

/** The context menu of an environment row. */
export function environmentMenu(id: string, active: boolean): MenuItem[] {
  return [
    active
      ? { label: t('Deactivate'), icon: PowerOff, onSelect: () => setActiveEnvironment(null) }
      : { label: t('Set active'), icon: Power, onSelect: () => setActiveEnvironment(id) },
    { label: t('Rename'), icon: Pencil, onSelect: () => void renameEnvironment(id) },
    { label: t('Duplicate'), icon: Copy, onSelect: () => void duplicateEnvironment(id) },
    { label: t('Export…'), icon: Download, onSelect: () => void exportEnvironment(id) },
    { kind: 'separator' },
    {
      label: t('Delete'),
      icon: Trash2,
      danger: true,
      onSelect: () => void deleteEnvironment(id),
    },
  ];
}

/** The globals row offers export only: they cannot be renamed, copied or deleted. */
export function globalsMenu(id: string): MenuItem[] {
  return [{ label: t('Export…'), icon: Download, onSelect: () => void exportEnvironment(id) }];
}
