import { useId, useRef } from 'react';
import { AlertTriangle, ChevronDown, FileText, FolderOpen, Sparkles, X } from 'lucide-react';
import { api } from '../adapter';
import { t } from '../i18n';
import type { Scope } from '../logic/scope';
import type { Body, FormField, KeyValue, RequestData } from '../logic/types';
import { beautifyJson } from '../logic/beautify';
import { BODY_MODES, RAW_LANGUAGES, bodyIsPruned, editBody } from '../logic/bodyRules';
import { toast } from '../stores/ui';
import { CodeEditor } from './CodeEditor';
import { KeyValueTable } from './KeyValueTable';
import { FormDataTable } from './FormDataTable';
import { openMenuBelow } from './menu';
import './widgets.css';

export interface BodyEditorProps {
  /** The request document whose body is edited. */
  doc: RequestData;
  onChange: (doc: RequestData) => void;
  scope?: Scope | null;
  /** Soft-wrap the raw and GraphQL editors. */
  wrap?: boolean;
  /** Keeps the raw editor's state under this key while it is hidden (see CodeEditor). */
  stateKey?: string;
}

// Shown in an empty JSON body: the shape of a body, and that values may be variables.
const JSON_PLACEHOLDER = '{\n  "name": "{{variable}}"\n}';

const languageLabel = (language: string) =>
  t(RAW_LANGUAGES.find((l) => l.language === language)?.label ?? 'Text');

/** Body mode, raw text with its language, tables, a file or GraphQL, with their rules. */
export function BodyEditor({ doc, onChange, scope, wrap = false, stateKey }: BodyEditorProps) {
  const groupName = useId();
  // Edits of one body can come faster than the owner re-renders; each builds on the last.
  const latest = useRef(doc);
  latest.current = doc;
  const change = (edit: (body: Body) => Body) => {
    const next = editBody(latest.current, edit);
    if (next === latest.current) return;
    latest.current = next;
    onChange(next);
  };
  const set = (patch: Partial<Body>) => change((body) => ({ ...body, ...patch }));

  const body = doc.body;
  const mode = body.mode || 'none';
  const method = (doc.method || 'GET').toUpperCase();
  const language = body.language || 'json';

  const beautify = () => {
    const pretty = beautifyJson(latest.current.body.raw ?? '');
    if (pretty === null) {
      toast(t('The body is not valid JSON'), 'error');
      return;
    }
    if (pretty !== latest.current.body.raw) set({ raw: pretty });
  };

  const chooseFile = async () => {
    const picked = await api().pickPaths({
      multiple: false,
      directory: false,
      title: t('Choose a file for the body'),
    });
    if (picked && picked.length > 0) set({ file: picked[0] });
  };

  const allowBody = () => {
    const current = latest.current;
    const next = { ...current, settings: { ...current.settings, disableBodyPruning: true } };
    latest.current = next;
    onChange(next);
  };

  return (
    <div className="qd-body">
      <div className="qd-body-bar">
        <div className="qd-body-modes" role="radiogroup" aria-label={t('Body')}>
          {BODY_MODES.map((m) => (
            <label key={m.mode} className={`qd-radio${mode === m.mode ? ' is-checked' : ''}`}>
              <input
                type="radio"
                name={groupName}
                value={m.mode}
                checked={mode === m.mode}
                onChange={() => set({ mode: m.mode })}
              />
              <span>{t(m.label)}</span>
            </label>
          ))}
        </div>
        {mode === 'raw' && (
          <div className="qd-body-tools">
            <button
              type="button"
              className="qd-select-button"
              aria-haspopup="menu"
              aria-label={languageLabel(language)}
              onClick={(e) =>
                openMenuBelow(
                  e.currentTarget,
                  RAW_LANGUAGES.map((l) => ({
                    label: t(l.label),
                    checked: l.language === language,
                    onSelect: () => set({ language: l.language }),
                  })),
                  { minWidth: 140 },
                )
              }
            >
              {languageLabel(language)}
              <ChevronDown size={12} />
            </button>
            {language === 'json' && (
              <button
                type="button"
                className="qd-button"
                title={t('Re-indent the JSON (values are not changed)')}
                onClick={beautify}
              >
                <Sparkles size={13} />
                {t('Beautify')}
              </button>
            )}
          </div>
        )}
      </div>
      {bodyIsPruned(doc) && (
        <div className="qd-note is-warning" role="status">
          <AlertTriangle size={14} />
          <span>
            {t('A body is not sent with {method} unless you allow it for this request.', {
              method,
            })}
          </span>
          <button type="button" className="qd-button is-small" onClick={allowBody}>
            {t('Send body with {method}', { method })}
          </button>
        </div>
      )}
      <div className={`qd-body-content is-${mode}`}>
        {mode === 'none' && <div className="qd-empty">{t('This request has no body.')}</div>}
        {mode === 'raw' && (
          <CodeEditor
            value={body.raw ?? ''}
            onChange={(raw) => set({ raw })}
            language={language}
            scope={scope}
            wrap={wrap}
            label={t('Body')}
            placeholder={language === 'json' ? JSON_PLACEHOLDER : undefined}
            stateKey={stateKey}
          />
        )}
        {mode === 'urlencoded' && (
          <KeyValueTable<KeyValue>
            rows={body.urlencoded ?? []}
            onChange={(urlencoded) => set({ urlencoded })}
            scope={scope}
            showDescription
          />
        )}
        {mode === 'formdata' && (
          <FormDataTable
            rows={body.formdata ?? []}
            onChange={(formdata: FormField[]) => set({ formdata })}
            scope={scope}
          />
        )}
        {mode === 'file' && (
          <div className="qd-body-file">
            <div className="qd-body-file-row">
              <button type="button" className="qd-button" onClick={chooseFile}>
                <FolderOpen size={14} />
                {body.file ? t('Choose another file') : t('Choose a file')}
              </button>
              {body.file && (
                <span className="qd-chip is-large" title={body.file}>
                  <FileText size={13} />
                  <span className="qd-chip-text mono">{body.file}</span>
                  <button
                    type="button"
                    className="qd-chip-remove"
                    aria-label={t('Remove file')}
                    title={t('Remove file')}
                    onClick={() => set({ file: null })}
                  >
                    <X size={12} />
                  </button>
                </span>
              )}
            </div>
            <p className="qd-hint">
              {t('The file is sent as is. Set a Content-Type header if the server needs one.')}
            </p>
          </div>
        )}
        {mode === 'graphql' && (
          <div className="qd-graphql">
            <section className="qd-graphql-pane">
              <h4 className="qd-pane-title">{t('Query')}</h4>
              <CodeEditor
                value={body.graphqlQuery ?? ''}
                onChange={(graphqlQuery) => set({ graphqlQuery })}
                language="javascript"
                scope={scope}
                wrap={wrap}
                label={t('Query')}
              />
            </section>
            <section className="qd-graphql-pane">
              <h4 className="qd-pane-title">{t('Variables (JSON)')}</h4>
              <CodeEditor
                value={body.graphqlVariables ?? ''}
                onChange={(graphqlVariables) => set({ graphqlVariables })}
                language="json"
                scope={scope}
                wrap={wrap}
                label={t('Variables (JSON)')}
              />
            </section>
          </div>
        )}
      </div>
    </div>
  );
}
