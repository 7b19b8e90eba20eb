import { useSettings } from '../../stores/settings';
import { useUi } from '../../stores/ui';
import { EnvironmentsSection } from '../environments/EnvironmentsSection';
import { HistorySection } from '../panels/HistorySection';
import { CollectionTree } from './CollectionTree';
import { SearchButton } from './SearchButton';
import { SectionTabs } from './SectionTabs';
import { SidebarFooter } from './SidebarFooter';
import { SidebarHead } from './SidebarHead';
import './sidebar.css';

/** The collection, environment and history sections on the left of the window. */
export function Sidebar() {
  const width = useSettings((s) => s.sidebarWidth);
  const section = useUi((s) => s.section);
  return (
    <aside className="sidebar" style={{ width }}>
      <SidebarHead />
      <div className="sidebar-search-row">
        <SearchButton />
      </div>
      <SectionTabs />
      <div
        className="sidebar-section"
        id="sidebar-section"
        role="tabpanel"
        aria-labelledby={`section-tab-${section}`}
      >
        {section === 'collections' && <CollectionTree />}
        {section === 'environments' && <EnvironmentsSection />}
        {section === 'history' && <HistorySection />}
      </div>
      <SidebarFooter />
    </aside>
  );
}
