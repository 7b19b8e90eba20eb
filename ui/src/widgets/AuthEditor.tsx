import { useRef, type ReactNode } from 'react';
import { AlertTriangle, ChevronDown, Info } from 'lucide-react';
import { richText, t } from '../i18n';
import type { Scope } from '../logic/scope';
import type { Auth } from '../logic/types';
import type { AuthChainEntry } from '../logic/authChain';
import { authLabel } from '../logic/authLabels';
import { offeredAuthTypes, switchAuthType } from '../logic/authSwitch';
import { CodeEditor } from './CodeEditor';
import { VariableInput } from './VariableInput';
import { openMenuBelow } from './menu';
import './widgets.css';

export interface AuthEditorProps {
  auth: Auth;
  onChange: (auth: Auth) => void;
  scope?: Scope | null;
  /** Requests and folders may inherit; collections may not. */
  allowInherit?: boolean;
  /**
   * The ancestor whose auth an "inherit" block uses (the nearest folder or the collection that
   * sets one), or null when none above sets auth.
   */
  inherited?: AuthChainEntry | null;
  /** Opens the providing folder's tab, or the collection's tab on its Auth panel. */
  onOpenInherited?: (entry: AuthChainEntry) => void;
}

const typeLabel = (auth: Auth) => {
  if (auth.type === 'inherit') return t('Inherit from parent');
  return t(authLabel(auth));
};

/** Fills a translated sentence's {placeholders} with bold parts. */
function Rich({
  text,
  params,
  parts,
}: {
  text: string;
  params?: Record<string, string>;
  parts: Record<string, ReactNode>;
}) {
  return (
    <>
      {richText(text, params).map((p, i) =>
        'text' in p ? (
          <span key={i}>{p.text}</span>
        ) : (
          <b key={i}>{parts[p.placeholder] ?? `{${p.placeholder}}`}</b>
        ),
      )}
    </>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="qd-auth-field">
      <span className="qd-auth-label">{label}</span>
      <div className="qd-auth-control">{children}</div>
    </div>
  );
}

/** The auth block of a request, folder or collection. */
export function AuthEditor(props: AuthEditorProps) {
  const { auth, scope, allowInherit = true, inherited, onOpenInherited } = props;
  const latest = useRef(auth);
  latest.current = auth;
  const set = (patch: Partial<Auth>) => {
    const next = { ...latest.current, ...patch };
    latest.current = next;
    props.onChange(next);
  };
  const choose = (type: string) => {
    if (type === latest.current.type) return;
    const next = switchAuthType(latest.current, type);
    latest.current = next;
    props.onChange(next);
  };
  const type = auth.type || 'inherit';

  const openTypes = (anchor: Element) =>
    openMenuBelow(
      anchor,
      offeredAuthTypes(allowInherit).map((o) => ({
        label: t(o.label),
        checked: o.type === type,
        onSelect: () => choose(o.type),
      })),
      { minWidth: 220 },
    );

  let content: ReactNode = null;
  if (type === 'inherit') {
    const source = inherited && inherited.auth ? inherited : null;
    content = (
      <div className="qd-note is-info">
        <Info size={14} />
        <span>
          {source ? (
            <>
              <Rich
                text={
                  source.kind === 'collection'
                    ? 'Uses {auth} from collection “{name}”.'
                    : 'Uses {auth} from folder “{name}”.'
                }
                parts={{ auth: t(authLabel(source.auth!)), name: source.name }}
              />{' '}
              {onOpenInherited && (
                <button type="button" className="qd-link" onClick={() => onOpenInherited(source)}>
                  {t('Open')}
                </button>
              )}
            </>
          ) : (
            t('No folder or collection above sets auth, so the request is sent without it.')
          )}
        </span>
      </div>
    );
  } else if (type === 'none') {
    content = (
      <div className="qd-note is-info">
        <Info size={14} />
        <span>{t('The request is sent without an Authorization header.')}</span>
      </div>
    );
  } else if (type === 'bearer') {
    content = (
      <>
        <Field label={t('Token')}>
          <VariableInput
            value={auth.bearerToken ?? ''}
            onChange={(bearerToken) => set({ bearerToken })}
            scope={scope}
            placeholder={t('Token or {{variable}}')}
            label={t('Token')}
          />
        </Field>
        <p className="qd-hint">{t('Sent as “Authorization: Bearer <token>”.')}</p>
      </>
    );
  } else if (type === 'basic') {
    content = (
      <>
        <Field label={t('Username')}>
          <VariableInput
            value={auth.basicUsername ?? ''}
            onChange={(basicUsername) => set({ basicUsername })}
            scope={scope}
            placeholder={t('Username')}
          />
        </Field>
        <Field label={t('Password')}>
          <VariableInput
            value={auth.basicPassword ?? ''}
            onChange={(basicPassword) => set({ basicPassword })}
            scope={scope}
            placeholder={t('Password')}
          />
        </Field>
        <p className="qd-hint">{t('Sent as “Authorization: Basic base64(username:password)”.')}</p>
      </>
    );
  } else if (type === 'apikey') {
    const where = auth.apikeyIn === 'query' ? 'query' : 'header';
    content = (
      <>
        <Field label={t('Key')}>
          <VariableInput
            value={auth.apikeyKey ?? ''}
            onChange={(apikeyKey) => set({ apikeyKey })}
            scope={scope}
            placeholder="X-Api-Key"
            label={t('Key')}
          />
        </Field>
        <Field label={t('Value')}>
          <VariableInput
            value={auth.apikeyValue ?? ''}
            onChange={(apikeyValue) => set({ apikeyValue })}
            scope={scope}
            placeholder={t('Value or {{variable}}')}
            label={t('Value')}
          />
        </Field>
        <Field label={t('Add to')}>
          <div className="qd-segmented" role="radiogroup" aria-label={t('Add to')}>
            {[
              { value: 'header', label: 'Header' },
              { value: 'query', label: 'Query params' },
            ].map((o) => (
              <button
                key={o.value}
                type="button"
                role="radio"
                aria-checked={where === o.value}
                className={where === o.value ? 'is-on' : ''}
                onClick={() => set({ apikeyIn: o.value })}
              >
                {t(o.label)}
              </button>
            ))}
          </div>
        </Field>
      </>
    );
  } else {
    const label = t(authLabel(auth));
    content = (
      <>
        <div className="qd-note is-warning">
          <AlertTriangle size={14} />
          <span>
            <Rich
              text="{auth} is not supported yet. Its settings are kept, but the request is sent without this auth. Choose another type to replace it."
              parts={{ auth: label }}
            />
          </span>
        </div>
        {auth.postmanRaw !== undefined && auth.postmanRaw !== null && (
          <div className="qd-auth-raw">
            <CodeEditor
              value={JSON.stringify(auth.postmanRaw, null, 2)}
              language="json"
              readOnly
              lineNumbers={false}
              fold={false}
              label={label}
            />
          </div>
        )}
      </>
    );
  }

  return (
    <div className="qd-auth">
      <Field label={t('Type')}>
        <button
          type="button"
          className="qd-select-button qd-auth-type"
          aria-haspopup="menu"
          onClick={(e) => openTypes(e.currentTarget)}
        >
          {typeLabel(auth)}
          <ChevronDown size={12} />
        </button>
      </Field>
      <div className="qd-auth-body">{content}</div>
    </div>
  );
}
