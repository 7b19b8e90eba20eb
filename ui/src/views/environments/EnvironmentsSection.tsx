import { Globe, Layers, MoreHorizontal, Plus } from 'lucide-react';
import { richText, t } from '../../i18n';
import { listedRows } from '../../logic/environments';
import { newEnvironment, toggleActiveEnvironment } from '../../stores/environmentOps';
import { openEnvironment } from '../../stores/tabActions';
import { useTabs } from '../../stores/tabs';
import { openMenu } from '../../stores/ui';
import { useWorkspace } from '../../stores/workspace';
import { environmentMenu, globalsMenu } from './environmentMenus';
import './environments.css';

/** Enter or Space on a focused row does what a click does. */
function onRowKey(event: React.KeyboardEvent, open: () => void) {
  if (event.target !== event.currentTarget) return;
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    open();
  }
}

function GlobalsRow({ shownId }: { shownId: string | null }) {
  const globals = useWorkspace((s) => s.globals);
  if (!globals) return null;
  const open = () => openEnvironment(globals.id);
  return (
    <div
      className={`env-row env-row-globals${shownId === globals.id ? ' is-active' : ''}`}
      role="listitem"
      tabIndex={0}
      data-env-id={globals.id}
      onClick={open}
      onKeyDown={(e) => onRowKey(e, open)}
      onContextMenu={(e) => openMenu(e, globalsMenu(globals.id), { minWidth: 180 })}
    >
      <Globe className="env-row-icon" size={15} aria-hidden="true" />
      <span className="env-name">{t('Globals')}</span>
      <span className="env-count">{listedRows(globals.variables).length}</span>
    </div>
  );
}

function EnvironmentRow({ id, shown, active }: { id: string; shown: boolean; active: boolean }) {
  const env = useWorkspace((s) => s.environments.find((e) => e.id === id));
  if (!env) return null;
  const open = () => openEnvironment(id);
  const switchTip = active
    ? t('Active environment (click to deactivate)')
    : t('Set as active environment');
  return (
    <div
      className={`env-row${shown ? ' is-active' : ''}${active ? ' is-on' : ''}`}
      role="listitem"
      tabIndex={0}
      data-env-id={id}
      onClick={open}
      onKeyDown={(e) => onRowKey(e, open)}
      onContextMenu={(e) => openMenu(e, environmentMenu(id, active), { minWidth: 200 })}
    >
      <button
        type="button"
        className={`env-switch${active ? ' is-on' : ''}`}
        role="switch"
        aria-checked={active}
        aria-label={switchTip}
        title={switchTip}
        onClick={(e) => {
          e.stopPropagation();
          toggleActiveEnvironment(id);
        }}
      >
        <span className="env-switch-dot" aria-hidden="true" />
      </button>
      <span className="env-name" title={env.name}>
        {env.name}
      </span>
      <span className="env-count">{listedRows(env.variables).length}</span>
      <button
        type="button"
        className="icon-btn sm env-more"
        aria-label={t('More')}
        title={t('More')}
        onClick={(e) => {
          e.stopPropagation();
          openMenu(e.currentTarget.getBoundingClientRect(), environmentMenu(id, active), {
            minWidth: 200,
          });
        }}
      >
        <MoreHorizontal size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

function EmptyEnvironments() {
  const parts = richText(
    'An environment is a set of variables, for example {example} for a dev or a production server.',
  );
  return (
    <div className="env-empty">
      <Layers className="env-empty-icon" size={28} aria-hidden="true" />
      <p className="env-empty-text">
        {parts.map((part, i) =>
          'text' in part ? (
            part.text
          ) : (
            <code key={i} className="env-code">
              {'{{baseUrl}}'}
            </code>
          ),
        )}
      </p>
      <button type="button" className="btn primary" onClick={() => void newEnvironment()}>
        <Plus size={14} aria-hidden="true" />
        {t('New environment')}
      </button>
    </div>
  );
}

/** The environments section of the sidebar: the globals, the environments and their switches. */
export function EnvironmentsSection() {
  const ids = useWorkspace((s) => s.environments.map((e) => e.id).join(' '));
  const activeId = useWorkspace((s) => s.activeEnvId);
  const hasGlobals = useWorkspace((s) => s.globals !== null);
  const shownId = useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === s.activeId);
    return tab?.kind === 'environment' ? tab.envId : null;
  });
  const list = ids ? ids.split(' ') : [];
  return (
    <div className="env-section">
      <div className="env-head">
        <span className="env-head-title">{t('Environments')}</span>
        <button
          type="button"
          className="icon-btn sm"
          aria-label={t('New environment')}
          title={t('New environment')}
          onClick={() => void newEnvironment()}
        >
          <Plus size={15} aria-hidden="true" />
        </button>
      </div>
      <div className="env-list" role="list" aria-label={t('Environments')}>
        <GlobalsRow shownId={shownId} />
        {hasGlobals && <div className="env-separator" role="separator" />}
        {list.map((id) => (
          <EnvironmentRow key={id} id={id} shown={shownId === id} active={activeId === id} />
        ))}
        {list.length === 0 && <EmptyEnvironments />}
      </div>
      {list.length > 0 && (
        <p className="env-hint">
          {t(
            '{count} environment. Click the circle to make one active.|{count} environments. Click the circle to make one active.',
            { count: list.length },
          )}
        </p>
      )}
    </div>
  );
}
