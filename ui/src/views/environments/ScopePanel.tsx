import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { t } from '../../i18n';
import { listedRows, popoverPosition } from '../../logic/environments';
import type { Variable } from '../../logic/types';
import { setScopeReveal, useScopePanel } from '../../stores/scopePanel';
import { openCollection, openEnvironment } from '../../stores/tabActions';
import { useTabs } from '../../stores/tabs';
import { activeEnvironment, useWorkspace } from '../../stores/workspace';
import { pushLayer } from '../frame/layers';

const INITIAL_WIDTH = 400;

function VariableRows({ rows, reveal }: { rows: readonly Variable[]; reveal: boolean }) {
  const listed = listedRows(rows);
  if (listed.length === 0) return <div className="scope-none">{t('No variables')}</div>;
  return (
    <dl className="scope-rows">
      {listed.map((v, i) => {
        const value = v.value ?? '';
        let shown: React.ReactNode;
        if (v.secret && !reveal) shown = <span className="scope-masked">••••••</span>;
        else if (value === '') shown = <em className="scope-empty">{t('empty')}</em>;
        else shown = value;
        return (
          <div key={i} className={`scope-row${v.enabled === false ? ' is-disabled' : ''}`}>
            <dt className="scope-key" title={v.key}>
              {v.key}
            </dt>
            <dd className="scope-value" title={v.secret && !reveal ? undefined : value}>
              {shown}
            </dd>
          </div>
        );
      })}
    </dl>
  );
}

function Section({
  title,
  name,
  onEdit,
  children,
}: {
  title: string;
  /** The environment's or collection's own name, shown as written after the title. */
  name?: string;
  onEdit?: () => void;
  children: React.ReactNode;
}) {
  const full = name ? `${title} · ${name}` : title;
  return (
    <section className="scope-section" aria-label={full}>
      <div className="scope-section-head">
        <span className="scope-section-title" title={full}>
          <span className="scope-section-label">{title}</span>
          {name && (
            <>
              <span className="scope-section-dot"> · </span>
              <span className="scope-section-name">{name}</span>
            </>
          )}
        </span>
        {onEdit && (
          <button type="button" className="link-btn" onClick={onEdit}>
            {t('Edit')}
          </button>
        )}
      </div>
      {children}
    </section>
  );
}

/** The collection of the active tab, if it belongs to one. */
function useActiveCollectionId(): string | null {
  return useTabs((s) => {
    const tab = s.tabs.find((x) => x.id === s.activeId);
    if (!tab || tab.kind === 'environment') return null;
    return tab.collectionId ?? null;
  });
}

/**
 * The variables every layer of the scope holds, under the eye button. A press outside it and
 * outside `keepOpen` (the selector and the eye button themselves) closes it, as does Escape.
 */
export function ScopePanel({
  anchor,
  keepOpen,
  onClose,
}: {
  anchor: RefObject<HTMLElement | null>;
  keepOpen: RefObject<HTMLElement | null>;
  onClose: () => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const reveal = useScopePanel((s) => s.reveal);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const environment = useWorkspace((s) => activeEnvironment(s));
  const globals = useWorkspace((s) => s.globals);
  const collectionId = useActiveCollectionId();
  const collection = useWorkspace((s) => (collectionId ? s.collections[collectionId] : undefined));
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    const measure = () => {
      const button = anchor.current?.getBoundingClientRect();
      if (!button) return;
      const width = box.current?.offsetWidth || INITIAL_WIDTH;
      setPlace(popoverPosition(button, width, window.innerWidth));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [anchor]);

  useEffect(() => {
    const popLayer = pushLayer(() => close.current());
    const outside = (event: MouseEvent) => {
      const target = event.target as Node;
      if (box.current?.contains(target) || keepOpen.current?.contains(target)) return;
      close.current();
    };
    window.addEventListener('mousedown', outside, true);
    return () => {
      popLayer();
      window.removeEventListener('mousedown', outside, true);
    };
  }, [keepOpen]);

  const edit = (open: () => void) => () => {
    open();
    close.current();
  };

  return createPortal(
    <div
      ref={box}
      className="scope-panel"
      role="dialog"
      aria-label={t('Variables in scope')}
      style={
        place ? { left: place.left, top: place.top } : { visibility: 'hidden', left: 0, top: 0 }
      }
    >
      <div className="scope-head">
        <span className="scope-title">{t('Variables in scope')}</span>
        <button
          type="button"
          className="btn sm ghost scope-reveal"
          aria-pressed={reveal}
          onClick={() => setScopeReveal(!reveal)}
        >
          <span className="scope-reveal-label">
            {reveal ? t('Hide secrets') : t('Show secrets')}
          </span>
        </button>
      </div>
      <div className="scope-body">
        <Section
          title={t('Environment')}
          name={environment?.name}
          onEdit={environment ? edit(() => openEnvironment(environment.id)) : undefined}
        >
          {environment ? (
            <VariableRows rows={environment.variables ?? []} reveal={reveal} />
          ) : (
            <div className="scope-none">{t('No active environment')}</div>
          )}
        </Section>
        <Section
          title={t('Collection')}
          name={collection?.name}
          onEdit={collection ? edit(() => openCollection(collection.id, 'variables')) : undefined}
        >
          {collection ? (
            <VariableRows rows={collection.data?.variables ?? []} reveal={reveal} />
          ) : (
            <div className="scope-none">{t('The active tab is not in a collection')}</div>
          )}
        </Section>
        <Section
          title={t('Globals')}
          onEdit={globals ? edit(() => openEnvironment(globals.id)) : undefined}
        >
          <VariableRows rows={globals?.variables ?? []} reveal={reveal} />
        </Section>
      </div>
      <div className="scope-foot">{t('Priority: environment → collection → globals')}</div>
    </div>,
    document.body,
  );
}
