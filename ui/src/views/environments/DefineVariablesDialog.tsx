import { useState } from 'react';
import { ChevronDown, Globe, Layers, Library, Lock, LockOpen, Plus } from 'lucide-react';
import { t } from '../../i18n';
import { definedRows, looksSecret } from '../../logic/environments';
import { errorText } from '../../logic/format';
import { defineVariables, type DefineTarget } from '../../stores/environmentOps';
import {
  openMenu,
  toast,
  uiStore,
  useUi,
  type DefineVariables,
  type MenuItem,
} from '../../stores/ui';
import { useWorkspace, workspaceStore } from '../../stores/workspace';
import { DialogFrame } from '../frame/DialogFrame';
import './environments.css';

/** The target as the dialog holds it: a new environment's name is a field of its own. */
type Choice =
  | { kind: 'environment'; id: string }
  | { kind: 'new' }
  | { kind: 'collection'; id: string }
  | { kind: 'globals' };

const close = () => uiStore.getState().set({ defineVars: null });

/** The "Define variables" dialog; renders nothing while closed. */
export function DefineVariablesDialog() {
  const request = useUi((s) => s.defineVars);
  if (!request) return null;
  // A new request (another chip, another collection) starts the dialog afresh.
  const key = `${request.collectionId ?? ''}\n${request.names.map((n) => n.name).join('\n')}`;
  return <DefineBox key={key} request={request} />;
}

function initialChoice(): Choice {
  const active = workspaceStore.getState().activeEnvId;
  return active ? { kind: 'environment', id: active } : { kind: 'new' };
}

function DefineBox({ request }: { request: DefineVariables }) {
  const names = request.names.map((n) => n.name);
  const environments = useWorkspace((s) => s.environments);
  const activeEnvId = useWorkspace((s) => s.activeEnvId);
  const collection = useWorkspace((s) =>
    request.collectionId ? s.collections[request.collectionId] : undefined,
  );
  const [values, setValues] = useState<Record<string, string>>({});
  const [secrets, setSecrets] = useState<Record<string, boolean>>(() =>
    Object.fromEntries(names.map((n) => [n, looksSecret(n)])),
  );
  const [choice, setChoice] = useState<Choice>(initialChoice);
  const [newName, setNewName] = useState(() => collection?.name ?? t('Local'));
  const [busy, setBusy] = useState(false);
  const canSave = !busy && (choice.kind !== 'new' || newName.trim() !== '');

  const targetLabel = (() => {
    switch (choice.kind) {
      case 'environment': {
        const env = environments.find((e) => e.id === choice.id);
        return t('Environment “{name}”', { name: env?.name ?? '?' });
      }
      case 'new':
        return t('New environment');
      case 'collection':
        return t('Collection “{name}”', { name: collection?.name ?? '?' });
      case 'globals':
        return t('Globals');
    }
  })();

  const openTargets = (anchor: HTMLElement) => {
    const items: MenuItem[] = [{ kind: 'heading', label: t('Environment') }];
    for (const env of environments) {
      items.push({
        label: env.id === activeEnvId ? t('{name} (active)', { name: env.name }) : env.name,
        icon: Layers,
        checked: choice.kind === 'environment' && choice.id === env.id,
        onSelect: () => setChoice({ kind: 'environment', id: env.id }),
      });
    }
    items.push(
      {
        label: t('New environment…'),
        icon: Plus,
        checked: choice.kind === 'new',
        onSelect: () => setChoice({ kind: 'new' }),
      },
      { kind: 'separator' },
    );
    if (collection) {
      items.push({
        label: t('Collection “{name}”', { name: collection.name }),
        icon: Library,
        checked: choice.kind === 'collection',
        onSelect: () => setChoice({ kind: 'collection', id: collection.id }),
      });
    }
    items.push({
      label: t('Globals'),
      icon: Globe,
      checked: choice.kind === 'globals',
      onSelect: () => setChoice({ kind: 'globals' }),
    });
    openMenu(anchor.getBoundingClientRect(), items, { minWidth: 260 });
  };

  const save = async () => {
    if (!canSave) return;
    const target: DefineTarget = choice.kind === 'new' ? { kind: 'new', name: newName } : choice;
    setBusy(true);
    try {
      const message = await defineVariables(target, definedRows(names, values, secrets));
      toast(message, 'success');
      close();
    } catch (error) {
      toast(t('Cannot save: {error}', { error: errorText(error) }), 'error');
      setBusy(false);
    }
  };

  const intro =
    names.length === 1
      ? t(
          'This variable is {source} but not defined in the active environment, the collection or globals.',
          { source: request.source },
        )
      : t(
          'These {count} variables are {source} but not defined in the active environment, the collection or globals.',
          { count: names.length, source: request.source },
        );

  return (
    <DialogFrame
      title={t('Define variables')}
      width={580}
      onClose={close}
      className="define-dialog"
      footer={
        <>
          <button type="button" className="btn" onClick={close}>
            {t('Cancel')}
          </button>
          <button
            type="button"
            className="btn primary"
            disabled={!canSave}
            onClick={() => void save()}
          >
            {t('Save')}
          </button>
        </>
      }
    >
      <p className="define-intro">{intro}</p>
      <div className="define-rows">
        {request.names.map(({ name, uses }) => {
          const secret = secrets[name] === true;
          const tip = secret ? t('Secret: hidden on screen') : t('Mark as secret');
          return (
            <div key={name} className="define-row">
              <div className="define-name">
                <code className="define-ref" title={`{{${name}}}`}>{`{{${name}}}`}</code>
                {uses !== undefined && (
                  <span className="define-uses">
                    {t('in {count} place|in {count} places', { count: uses })}
                  </span>
                )}
              </div>
              <input
                className="input define-value"
                type={secret ? 'password' : 'text'}
                value={values[name] ?? ''}
                placeholder={t('Value')}
                aria-label={name}
                spellCheck={false}
                autoComplete="off"
                onChange={(e) => setValues({ ...values, [name]: e.target.value })}
                onKeyDown={(e) => {
                  if (e.key === 'Enter' && !e.nativeEvent.isComposing) {
                    e.preventDefault();
                    void save();
                  }
                }}
              />
              <button
                type="button"
                className={`icon-btn define-secret${secret ? ' is-on' : ''}`}
                aria-pressed={secret}
                aria-label={tip}
                title={tip}
                onClick={() => setSecrets({ ...secrets, [name]: !secret })}
              >
                {secret ? (
                  <Lock size={14} aria-hidden="true" />
                ) : (
                  <LockOpen size={14} aria-hidden="true" />
                )}
              </button>
            </div>
          );
        })}
      </div>
      <div className="define-target">
        <span className="define-target-label">{t('Save to')}</span>
        <button
          type="button"
          className="btn define-target-btn"
          aria-haspopup="menu"
          onClick={(e) => openTargets(e.currentTarget)}
        >
          <span className="define-target-text">{targetLabel}</span>
          <ChevronDown size={13} aria-hidden="true" />
        </button>
        {choice.kind === 'new' && (
          <input
            className="input define-new-name"
            value={newName}
            aria-label={t('Name')}
            placeholder={t('Name')}
            spellCheck={false}
            onChange={(e) => setNewName(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && !e.nativeEvent.isComposing) {
                e.preventDefault();
                void save();
              }
            }}
          />
        )}
      </div>
    </DialogFrame>
  );
}
