// Plain stand-ins with the shared widgets' properties, used until those widgets land.
import type { ReactNode } from 'react';
import { t } from '../../i18n';
import type { AuthChainEntry } from '../../logic/authChain';
import { AUTH_TYPE_LABELS } from '../../logic/authLabels';
import type { Scope } from '../../logic/scope';
import type { Auth, KeyValue, RequestData } from '../../logic/types';

interface Row extends KeyValue {
  secret?: boolean;
}

export function KeyValueTable<R extends Row>(props: {
  rows: readonly R[];
  onChange: (rows: R[]) => void;
  scope?: Scope | null;
  showDescription?: boolean;
  showSecret?: boolean;
  fixedKeys?: boolean;
  keyCompletions?: readonly string[];
  keyPlaceholder?: string;
  valuePlaceholder?: string;
  bulk?: boolean;
  title?: ReactNode;
}) {
  const { rows, onChange, fixedKeys } = props;
  const set = (i: number, patch: Partial<R>) =>
    onChange(rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));
  const shown = fixedKeys ? rows : [...rows, null];
  return (
    <div className="plain-table">
      {props.title && <div className="plain-table-title">{props.title}</div>}
      {shown.map((r, i) => (
        <div key={i} className={`plain-row${r && r.enabled === false ? ' is-off' : ''}`}>
          {r ? (
            <input
              type="checkbox"
              aria-label={t('Enabled')}
              checked={r.enabled !== false}
              onChange={(e) => set(i, { enabled: e.target.checked } as Partial<R>)}
            />
          ) : (
            <span className="plain-check" />
          )}
          <input
            className="mono"
            aria-label={t('Key')}
            placeholder={props.keyPlaceholder ?? t('Key')}
            readOnly={fixedKeys}
            value={r?.key ?? ''}
            onChange={(e) =>
              r
                ? set(i, { key: e.target.value } as Partial<R>)
                : onChange([...rows, { key: e.target.value, value: '', enabled: true } as R])
            }
          />
          <input
            className="mono"
            aria-label={t('Value')}
            placeholder={props.valuePlaceholder ?? t('Value')}
            value={r?.value ?? ''}
            onChange={(e) =>
              r
                ? set(i, { value: e.target.value } as Partial<R>)
                : onChange([...rows, { key: '', value: e.target.value, enabled: true } as R])
            }
          />
          {props.showDescription && (
            <input
              aria-label={t('Description')}
              placeholder={t('Description')}
              value={r?.description ?? ''}
              disabled={!r}
              onChange={(e) => r && set(i, { description: e.target.value } as Partial<R>)}
            />
          )}
          {r && !fixedKeys ? (
            <button
              type="button"
              className="icon-btn"
              aria-label={t('Delete')}
              onClick={() => onChange(rows.filter((_, j) => j !== i))}
            >
              ×
            </button>
          ) : (
            <span className="plain-check" />
          )}
        </div>
      ))}
    </div>
  );
}

export function CodeEditor(props: {
  value: string;
  onChange?: (value: string) => void;
  readOnly?: boolean;
  language?: string | null;
  label?: string;
}) {
  return (
    <textarea
      className="plain-code mono"
      aria-label={props.label}
      readOnly={props.readOnly}
      value={props.value}
      spellCheck={false}
      onChange={(e) => props.onChange?.(e.target.value)}
    />
  );
}

export function BodyEditor({
  doc,
  onChange,
}: {
  doc: RequestData;
  onChange: (doc: RequestData) => void;
  scope?: Scope | null;
}) {
  const modes = ['none', 'raw', 'formdata', 'urlencoded', 'file', 'graphql'];
  return (
    <div className="plain-body">
      <select
        aria-label={t('Body')}
        value={doc.body.mode}
        onChange={(e) => onChange({ ...doc, body: { ...doc.body, mode: e.target.value } })}
      >
        {modes.map((m) => (
          <option key={m}>{m}</option>
        ))}
      </select>
      {doc.body.mode === 'raw' && (
        <CodeEditor
          label={t('Body')}
          value={doc.body.raw}
          onChange={(raw) => onChange({ ...doc, body: { ...doc.body, raw } })}
        />
      )}
      {doc.body.mode === 'urlencoded' && (
        <KeyValueTable
          rows={doc.body.urlencoded}
          onChange={(urlencoded) => onChange({ ...doc, body: { ...doc.body, urlencoded } })}
        />
      )}
    </div>
  );
}

export function AuthEditor(props: {
  auth: Auth;
  onChange: (auth: Auth) => void;
  scope?: Scope | null;
  allowInherit?: boolean;
  inherited?: AuthChainEntry | null;
  onOpenInherited?: (entry: AuthChainEntry) => void;
}) {
  const { auth, onChange } = props;
  const types = Object.keys(AUTH_TYPE_LABELS).filter(
    (k) => k !== 'inherit' || props.allowInherit !== false,
  );
  return (
    <div className="plain-auth">
      <select
        aria-label={t('Type')}
        value={auth.type}
        onChange={(e) => onChange({ ...auth, type: e.target.value })}
      >
        {types.map((k) => (
          <option key={k} value={k}>
            {t(AUTH_TYPE_LABELS[k])}
          </option>
        ))}
      </select>
      {auth.type === 'bearer' && (
        <input
          aria-label={t('Token')}
          value={auth.bearerToken}
          onChange={(e) => onChange({ ...auth, bearerToken: e.target.value })}
        />
      )}
      {auth.type === 'basic' && (
        <>
          <input
            aria-label={t('Username')}
            value={auth.basicUsername}
            onChange={(e) => onChange({ ...auth, basicUsername: e.target.value })}
          />
          <input
            aria-label={t('Password')}
            value={auth.basicPassword}
            onChange={(e) => onChange({ ...auth, basicPassword: e.target.value })}
          />
        </>
      )}
    </div>
  );
}
