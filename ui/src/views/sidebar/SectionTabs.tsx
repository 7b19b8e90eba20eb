import { t } from '../../i18n';
import { useUi, uiStore, type Section } from '../../stores/ui';

const SECTIONS: { id: Section; label: string }[] = [
  { id: 'collections', label: 'Collections' },
  { id: 'environments', label: 'Environments' },
  { id: 'history', label: 'History' },
];

/** The three sections of the sidebar. */
export function SectionTabs() {
  const section = useUi((s) => s.section);
  return (
    <div className="section-tabs" role="tablist">
      {SECTIONS.map((s) => (
        <button
          key={s.id}
          type="button"
          role="tab"
          id={`section-tab-${s.id}`}
          aria-selected={section === s.id}
          aria-controls="sidebar-section"
          className={section === s.id ? 'section-tab is-current' : 'section-tab'}
          onClick={() => uiStore.getState().set({ section: s.id })}
        >
          {t(s.label)}
        </button>
      ))}
    </div>
  );
}
