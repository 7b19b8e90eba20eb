import { useRef } from 'react';
import { ChevronDown, FileText, X } from 'lucide-react';
import { api } from '../adapter';
import { t } from '../i18n';
import type { Scope } from '../logic/scope';
import type { FormField } from '../logic/types';
import { appendFromGhost, fileName, patchRow, removeRow } from '../logic/tableRows';
import { VariableInput } from './VariableInput';
import { openMenuBelow } from './menu';
import './widgets.css';

export interface FormDataTableProps {
  rows: readonly FormField[];
  /** Receives the whole new list. */
  onChange: (rows: FormField[]) => void;
  scope?: Scope | null;
  className?: string;
}

const KINDS = [
  { kind: 'text', label: 'Text' },
  { kind: 'file', label: 'File' },
];

function newField(base: Partial<FormField>): FormField {
  return { key: '', value: '', kind: 'text', files: [], enabled: true, ...base };
}

/** Multipart fields: text values with variables, or files chosen in the native dialog. */
export function FormDataTable({ rows, onChange, scope, className }: FormDataTableProps) {
  const latest = useRef(rows);
  latest.current = rows;
  const emit = (next: FormField[]) => {
    latest.current = next;
    onChange(next);
  };
  const edit = (index: number, patch: Partial<FormField>) => {
    const current = latest.current;
    if (index >= current.length) emit(appendFromGhost(current, patch, newField));
    else emit(patchRow(current, index, patch));
  };

  const chooseFiles = async (index: number) => {
    const picked = await api().pickPaths({
      multiple: true,
      directory: false,
      title: t('Choose files'),
    });
    if (!picked || picked.length === 0) return;
    const row = latest.current[index];
    edit(index, { files: [...(row?.files ?? []), ...picked] });
  };

  const kindMenu = (anchor: Element, index: number, current: string) =>
    openMenuBelow(
      anchor,
      KINDS.map((k) => ({
        label: t(k.label),
        checked: k.kind === current,
        onSelect: () => edit(index, { kind: k.kind }),
      })),
      { minWidth: 120 },
    );

  const classes = ['qd-table', 'qd-formdata', className ?? ''].filter(Boolean).join(' ');
  return (
    <div className={classes}>
      <div
        className="qd-grid"
        role="table"
        style={{ gridTemplateColumns: '28px minmax(120px, 1fr) 70px minmax(160px, 1.5fr) 30px' }}
      >
        <div className="qd-grid-head" role="row">
          <span role="columnheader" />
          <span role="columnheader">{t('Key')}</span>
          <span role="columnheader">{t('Type')}</span>
          <span role="columnheader">{t('Value')}</span>
          <span role="columnheader" />
        </div>
        {Array.from({ length: rows.length + 1 }, (_, index) => {
          const ghost = index >= rows.length;
          const row = ghost ? newField({}) : rows[index];
          const isFile = row.kind === 'file';
          const files = row.files ?? [];
          return (
            // Position keys: the ghost row's component becomes the row it creates.
            <div
              key={index}
              role="row"
              className={[
                'qd-grid-row',
                ghost ? 'is-ghost' : '',
                !ghost && !row.enabled ? 'is-disabled' : '',
              ]
                .filter(Boolean)
                .join(' ')}
            >
              <span className="qd-cell qd-cell-check" role="cell">
                {!ghost && (
                  <input
                    type="checkbox"
                    className="qd-check"
                    checked={row.enabled !== false}
                    aria-label={t('Enabled')}
                    title={t('Enabled')}
                    onChange={(e) => edit(index, { enabled: e.target.checked })}
                  />
                )}
              </span>
              <span className="qd-cell qd-cell-key" role="cell">
                <VariableInput
                  value={row.key}
                  scope={scope}
                  placeholder={t('Key')}
                  onChange={(key) => edit(index, { key })}
                />
              </span>
              <span className="qd-cell qd-cell-kind" role="cell">
                <button
                  type="button"
                  className="qd-kind-button"
                  aria-label={t('Type')}
                  aria-haspopup="menu"
                  onClick={(e) => kindMenu(e.currentTarget, index, isFile ? 'file' : 'text')}
                >
                  {isFile ? t('File') : t('Text')}
                  <ChevronDown size={12} />
                </button>
              </span>
              <span className="qd-cell qd-cell-value" role="cell">
                {isFile ? (
                  <span className="qd-files">
                    {files.map((path, i) => (
                      <span className="qd-chip" key={`${i}:${path}`} title={path}>
                        <FileText size={12} />
                        <span className="qd-chip-text">{fileName(path)}</span>
                        <button
                          type="button"
                          className="qd-chip-remove"
                          aria-label={t('Remove file')}
                          title={t('Remove file')}
                          onClick={() => edit(index, { files: files.filter((_, j) => j !== i) })}
                        >
                          <X size={11} />
                        </button>
                      </span>
                    ))}
                    <button type="button" className="qd-link" onClick={() => chooseFiles(index)}>
                      {files.length === 0 ? t('Choose files') : t('Add')}
                    </button>
                  </span>
                ) : (
                  <VariableInput
                    value={row.value}
                    scope={scope}
                    placeholder={t('Value')}
                    onChange={(value) => edit(index, { value })}
                  />
                )}
              </span>
              <span className="qd-cell qd-cell-delete" role="cell">
                {!ghost && (
                  <button
                    type="button"
                    className="qd-icon-button qd-delete"
                    aria-label={t('Delete')}
                    title={t('Delete')}
                    onClick={() => emit(removeRow(latest.current, index))}
                  >
                    <X size={14} />
                  </button>
                )}
              </span>
            </div>
          );
        })}
      </div>
    </div>
  );
}
