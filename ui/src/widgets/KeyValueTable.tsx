import { useRef, useState, type ReactNode } from 'react';
import { Eye, EyeOff, Lock, LockOpen, X } from 'lucide-react';
import { t } from '../i18n';
import type { Scope } from '../logic/scope';
import { formatBulk, parseBulk, type BulkRow } from '../logic/bulkEdit';
import { appendFromGhost, patchRow, removeRow, type TableRow } from '../logic/tableRows';
import { VariableInput } from './VariableInput';
import { TableToolbar } from './TableToolbar';
import './widgets.css';

/** A row the table edits; variable rows add `secret`, both may carry a `description`. */
export interface KeyValueRow extends TableRow {
  description?: string;
  secret?: boolean;
}

export interface KeyValueTableProps<R extends KeyValueRow> {
  rows: readonly R[];
  /** Receives the whole new list. */
  onChange: (rows: R[]) => void;
  scope?: Scope | null;
  /** Builds a new row from an empty enabled one plus the first edit; default keeps it as is. */
  makeRow?: (base: KeyValueRow) => R;
  keyPlaceholder?: string;
  valuePlaceholder?: string;
  showDescription?: boolean;
  showSecret?: boolean;
  /** Path variables: rows cannot be added, deleted or renamed. */
  fixedKeys?: boolean;
  /** Words completed in the key column, such as header names. */
  keyCompletions?: readonly string[];
  /** Offer the bulk text mode; on by default. */
  bulk?: boolean;
  title?: ReactNode;
  /** Extra toolbar buttons, shown before the mode link. */
  actions?: ReactNode;
  className?: string;
}

/** Editable rows of key, value and switch, with a ghost row to type new ones into. */
export function KeyValueTable<R extends KeyValueRow>(props: KeyValueTableProps<R>) {
  const {
    rows,
    onChange,
    scope,
    keyPlaceholder = t('Key'),
    valuePlaceholder = t('Value'),
    showDescription = false,
    showSecret = false,
    fixedKeys = false,
    keyCompletions,
    bulk = true,
    title,
    actions,
  } = props;
  const makeRow = props.makeRow ?? ((base: KeyValueRow) => base as R);
  const [bulkText, setBulkText] = useState<string | null>(null);
  // The rows as they were when bulk mode began: parsed lines take their other fields from them.
  const bulkBase = useRef<readonly R[]>(rows);
  const [revealed, setRevealed] = useState<ReadonlySet<number>>(new Set());
  const bulkAllowed = bulk && !fixedKeys;

  // Rows carry no index signature; the parser only copies their fields over.
  const fromBulk = (text: string) =>
    parseBulk<BulkRow>(
      text,
      bulkBase.current as unknown as BulkRow[],
      (key, value, enabled) => makeRow({ key, value, enabled }) as unknown as BulkRow,
    ) as unknown as R[];

  const toggleBulk = () => {
    if (bulkText === null) {
      bulkBase.current = rows;
      setBulkText(formatBulk(rows as unknown as BulkRow[]));
    } else {
      onChange(fromBulk(bulkText));
      setBulkText(null);
    }
  };

  const columns = [
    '28px',
    'minmax(120px, 1fr)',
    'minmax(160px, 1.5fr)',
    ...(showDescription ? ['minmax(100px, 1fr)'] : []),
    ...(showSecret ? ['28px'] : []),
    '30px',
  ].join(' ');

  // Edits can arrive faster than the owner renders the rows they produced (a burst of keys),
  // so each edit builds on the rows the previous one emitted.
  const latest = useRef(rows);
  latest.current = rows;
  const emit = (next: R[]) => {
    latest.current = next;
    onChange(next);
  };
  const edit = (index: number, patch: Partial<R>) => {
    const current = latest.current;
    if (index >= current.length) emit(appendFromGhost(current, patch, (base) => makeRow(base)));
    else emit(patchRow(current, index, patch));
  };

  const toggleReveal = (index: number) => {
    const next = new Set(revealed);
    if (next.has(index)) next.delete(index);
    else next.add(index);
    setRevealed(next);
  };

  const shown = fixedKeys ? rows.length : rows.length + 1;
  const classes = ['qd-table', 'qd-kv', props.className ?? ''].filter(Boolean).join(' ');
  return (
    <div className={classes}>
      {(title || actions || bulkAllowed) && (
        <TableToolbar
          title={title}
          actions={actions}
          mode={bulkAllowed ? (bulkText === null ? 'table' : 'bulk') : null}
          onToggleMode={toggleBulk}
        />
      )}
      {bulkText !== null ? (
        <textarea
          className="qd-bulk"
          value={bulkText}
          spellCheck={false}
          placeholder={`${t('key:value')}\n${t('// disabled:value')}`}
          aria-label={t('Bulk edit')}
          onChange={(e) => {
            setBulkText(e.target.value);
            onChange(fromBulk(e.target.value));
          }}
        />
      ) : (
        <div className="qd-grid" role="table" style={{ gridTemplateColumns: columns }}>
          <div className="qd-grid-head" role="row">
            <span role="columnheader" />
            <span role="columnheader">{t('Key')}</span>
            <span role="columnheader">{t('Value')}</span>
            {showDescription && <span role="columnheader">{t('Description')}</span>}
            {showSecret && <span role="columnheader" />}
            <span role="columnheader" />
          </div>
          {Array.from({ length: shown }, (_, index) => {
            const ghost = index >= rows.length;
            const row: KeyValueRow = ghost ? { key: '', value: '', enabled: true } : rows[index];
            const secret = !ghost && row.secret === true;
            const masked = secret && !revealed.has(index);
            return (
              // Position keys on purpose: the ghost row's component becomes the new row it
              // creates, so the field being typed into keeps its caret and focus.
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
                      onChange={(e) => edit(index, { enabled: e.target.checked } as Partial<R>)}
                    />
                  )}
                </span>
                <span className="qd-cell qd-cell-key" role="cell">
                  {fixedKeys ? (
                    <span className="qd-fixed-key mono">{row.key}</span>
                  ) : (
                    <VariableInput
                      value={row.key}
                      scope={scope}
                      completions={keyCompletions}
                      placeholder={keyPlaceholder}
                      onChange={(key) => edit(index, { key } as Partial<R>)}
                    />
                  )}
                </span>
                <span className="qd-cell qd-cell-value" role="cell">
                  <VariableInput
                    value={row.value}
                    scope={scope}
                    secret={masked}
                    placeholder={valuePlaceholder}
                    onChange={(value) => edit(index, { value } as Partial<R>)}
                  />
                  {secret && (
                    <button
                      type="button"
                      className="qd-icon-button qd-reveal"
                      aria-label={masked ? t('Show') : t('Hide')}
                      title={masked ? t('Show') : t('Hide')}
                      onClick={() => toggleReveal(index)}
                    >
                      {masked ? <Eye size={14} /> : <EyeOff size={14} />}
                    </button>
                  )}
                </span>
                {showDescription && (
                  <span className="qd-cell qd-cell-description" role="cell">
                    <input
                      className="qd-plain-input"
                      value={row.description ?? ''}
                      placeholder={t('Description')}
                      aria-label={t('Description')}
                      spellCheck={false}
                      onChange={(e) => edit(index, { description: e.target.value } as Partial<R>)}
                    />
                  </span>
                )}
                {showSecret && (
                  <span className="qd-cell qd-cell-secret" role="cell">
                    {!ghost && (
                      <button
                        type="button"
                        className={`qd-icon-button qd-secret-switch${secret ? ' is-on' : ''}`}
                        aria-pressed={secret}
                        aria-label={
                          secret ? t('Secret: the value is hidden on screen') : t('Mark as secret')
                        }
                        title={
                          secret ? t('Secret: the value is hidden on screen') : t('Mark as secret')
                        }
                        onClick={() => edit(index, { secret: !secret } as Partial<R>)}
                      >
                        {secret ? <Lock size={14} /> : <LockOpen size={14} />}
                      </button>
                    )}
                  </span>
                )}
                <span className="qd-cell qd-cell-delete" role="cell">
                  {!ghost && !fixedKeys && (
                    <button
                      type="button"
                      className="qd-icon-button qd-delete"
                      aria-label={t('Delete')}
                      title={t('Delete')}
                      onClick={() => {
                        setRevealed(new Set());
                        emit(removeRow(latest.current, index));
                      }}
                    >
                      <X size={14} />
                    </button>
                  )}
                </span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
