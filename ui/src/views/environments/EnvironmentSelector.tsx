import { useRef } from 'react';
import { ChevronDown, Eye, Layers } from 'lucide-react';
import { t } from '../../i18n';
import { setActiveEnvironment } from '../../stores/environmentOps';
import { setScopePanelOpen, useScopePanel } from '../../stores/scopePanel';
import { openMenu, uiStore, type MenuItem } from '../../stores/ui';
import { activeEnvironment, workspaceStore, useWorkspace } from '../../stores/workspace';
import { ScopePanel } from './ScopePanel';
import './environments.css';

function selectorMenu(): MenuItem[] {
  const { environments, activeEnvId } = workspaceStore.getState();
  const items: MenuItem[] = [
    {
      label: t('No environment'),
      checked: activeEnvId === null,
      onSelect: () => setActiveEnvironment(null),
    },
  ];
  if (environments.length > 0) items.push({ kind: 'separator' });
  for (const env of environments) {
    items.push({
      label: env.name,
      checked: env.id === activeEnvId,
      onSelect: () => setActiveEnvironment(env.id),
    });
  }
  items.push(
    { kind: 'separator' },
    {
      label: t('Manage environments'),
      icon: Layers,
      onSelect: () => uiStore.getState().set({ section: 'environments' }),
    },
  );
  return items;
}

/**
 * The right end of the tab bar: the active environment's selector and the eye button that shows
 * the variables in scope.
 */
export function EnvironmentSelector() {
  const name = useWorkspace((s) => activeEnvironment(s)?.name ?? null);
  const panelOpen = useScopePanel((s) => s.open);
  const group = useRef<HTMLDivElement>(null);
  const eye = useRef<HTMLButtonElement>(null);
  return (
    <div className="env-selector" ref={group}>
      <button
        type="button"
        className={`env-selector-btn${name === null ? ' is-none' : ''}`}
        title={t('Active environment')}
        aria-label={t('Active environment')}
        aria-haspopup="menu"
        onClick={(e) => {
          const rect = e.currentTarget.getBoundingClientRect();
          openMenu(rect, selectorMenu(), { align: 'right', x: rect.right, minWidth: 220 });
        }}
      >
        <span className={`env-selector-dot${name === null ? '' : ' is-on'}`} aria-hidden="true" />
        <span className="env-selector-name">{name ?? t('No environment')}</span>
        <ChevronDown size={13} aria-hidden="true" />
      </button>
      <button
        ref={eye}
        type="button"
        className={`icon-btn env-eye${panelOpen ? ' is-open' : ''}`}
        title={t('Variables in scope')}
        aria-label={t('Variables in scope')}
        aria-expanded={panelOpen}
        onClick={() => setScopePanelOpen(!panelOpen)}
      >
        <Eye size={15} aria-hidden="true" />
      </button>
      {panelOpen && (
        <ScopePanel anchor={eye} keepOpen={group} onClose={() => setScopePanelOpen(false)} />
      )}
    </div>
  );
}
