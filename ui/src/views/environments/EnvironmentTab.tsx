import { Check, Info } from 'lucide-react';
import { t } from '../../i18n';
import { shortcutText } from '../../logic/shortcuts';
import type { Variable } from '../../logic/types';
import { defineFromTooltip, toggleActiveEnvironment } from '../../stores/environmentOps';
import { patchTab, saveTab } from '../../stores/tabActions';
import { isDirty, useTabs, type EnvironmentTab as EnvTab } from '../../stores/tabs';
import { useWorkspace } from '../../stores/workspace';
import { DefineVariableContext } from '../../widgets/defineVariable';
import { KeyValueTable } from '../../widgets/KeyValueTable';
import { useScope } from '../request/useScope';
import '../request/request.css';
import './environments.css';

function useEnvironmentTab(tabId: string): EnvTab | undefined {
  return useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === tabId);
    return tab?.kind === 'environment' ? tab : undefined;
  });
}

function EnvironmentHead({ tabId }: { tabId: string }) {
  const name = useTabs((s) => s.tabs.find((x) => x.id === tabId)?.name ?? '');
  const dirty = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x ? isDirty(x) : false;
  });
  const envId = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x?.kind === 'environment' ? x.envId : '';
  });
  const isGlobal = useTabs((s) => {
    const x = s.tabs.find((y) => y.id === tabId);
    return x?.kind === 'environment' && x.isGlobal;
  });
  const active = useWorkspace((s) => s.activeEnvId !== null && s.activeEnvId === envId);
  return (
    <header className="node-head env-tab-head">
      <div className="node-head-left">
        <span className="node-heading">{isGlobal ? t('Global variables') : t('Environment')}</span>
        {isGlobal ? (
          // The globals are one fixed record: their name is not the user's to change.
          <span className="env-fixed-name" aria-label={t('Name')}>
            {t('Globals')}
          </span>
        ) : (
          <input
            className="name-field node-name"
            aria-label={t('Name')}
            value={name}
            spellCheck={false}
            onChange={(e) => patchTab(tabId, { name: e.target.value })}
          />
        )}
      </div>
      <div className="env-tab-actions">
        {!isGlobal && (
          <button
            type="button"
            className={`btn env-active-btn${active ? ' is-on' : ''}`}
            aria-pressed={active}
            onClick={() => toggleActiveEnvironment(envId)}
          >
            {active && <Check size={14} aria-hidden="true" />}
            {active ? t('Active') : t('Set active')}
          </button>
        )}
        <button
          type="button"
          className={`btn ${dirty ? 'primary' : ''}`}
          disabled={!dirty}
          title={t('Save ({shortcut})', { shortcut: shortcutText('save') })}
          onClick={() => void saveTab(tabId)}
        >
          {t('Save')}
        </button>
      </div>
    </header>
  );
}

/** An environment's or the globals' variables, edited in a tab of their own. */
export function EnvironmentTab({ tabId }: { tabId: string }) {
  const tab = useEnvironmentTab(tabId);
  // Environments are not tied to a collection: their values see only environment and globals.
  const scope = useScope(null);
  if (!tab) return null;
  return (
    <div className="node-view env-tab">
      <EnvironmentHead tabId={tabId} />
      <div className="panel-body node-body">
        <div className="panel-stack">
          <p className="note note-info">
            <Info size={14} aria-hidden="true" />
            <span>
              {tab.isGlobal
                ? t(
                    'Globals are visible from every collection. Collection variables and the active environment override them.',
                  )
                : t(
                    'When this environment is active, its variables override collection variables and globals.',
                  )}
            </span>
          </p>
          <DefineVariableContext.Provider value={defineFromTooltip}>
            <KeyValueTable<Variable>
              rows={tab.draft}
              scope={scope}
              showSecret
              showDescription
              keyPlaceholder={t('Variable')}
              onChange={(variables) => patchTab(tabId, { draft: variables })}
            />
          </DefineVariableContext.Provider>
        </div>
      </div>
    </div>
  );
}
