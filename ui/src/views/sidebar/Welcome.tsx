import { Download, FilePlus, Sparkles } from 'lucide-react';
import { t } from '../../i18n';
import { runCommand, type CommandId } from '../../logic/commands';
import { shortcutText } from '../../logic/shortcuts';
import { useSettings } from '../../stores/settings';
import { createSample, hasSample } from '../../stores/treeOps';
import { uiStore } from '../../stores/ui';
import { useWorkspace } from '../../stores/workspace';
import { ProductLogo } from './ProductLogo';
import './sidebar.css';

const HINTS: { command: CommandId; label: string }[] = [
  { command: 'search', label: 'search' },
  { command: 'new_request', label: 'new request' },
  { command: 'send', label: 'send' },
  { command: 'import', label: 'import' },
];

/** Shown in the body while no tab is open. */
export function Welcome() {
  const info = useSettings((s) => s.appInfo);
  const sampleExists = useWorkspace((s) => hasSample(s.collections));
  const anyCollection = useWorkspace((s) => s.collectionOrder.length > 0);
  return (
    <section className="welcome drag-region">
      <ProductLogo />
      <h1>Quenderby</h1>
      <p className="welcome-tagline">{t('A fast REST client. Everything stays on this Mac.')}</p>
      <div className="welcome-actions">
        <button
          type="button"
          className="btn primary"
          onClick={() => uiStore.getState().set({ importOpen: true })}
        >
          <Download size={15} aria-hidden="true" />
          {t('Import from Postman')}
        </button>
        <button type="button" className="btn" onClick={() => runCommand('new_request')}>
          <FilePlus size={15} aria-hidden="true" />
          {t('New request')}
        </button>
        {!sampleExists && (
          <button type="button" className="btn" onClick={() => void createSample()}>
            <Sparkles size={15} aria-hidden="true" />
            {anyCollection ? t('Add the sample collection') : t('Try the sample collection')}
          </button>
        )}
      </div>
      <ul className="welcome-hints">
        {HINTS.map((h) => (
          <li key={h.command}>
            <kbd className="kbd">{shortcutText(h.command)}</kbd>
            <span>{t(h.label)}</span>
          </li>
        ))}
      </ul>
      <dl className="app-facts">
        <dt>{t('Version')}</dt>
        <dd data-testid="app-version">{info?.version ?? '—'}</dd>
        <dt>{t('Data folder')}</dt>
        <dd data-testid="data-dir" className="mono">
          {info?.dataDir ?? '—'}
        </dd>
      </dl>
    </section>
  );
}
