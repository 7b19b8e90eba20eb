import { api } from '../../adapter';
import { useSettings } from '../../stores/settings';
import { PreviewTrafficLights } from '../frame/PreviewTrafficLights';

/** The collection, environment and history sections on the left of the window. */
export function Sidebar() {
  const width = useSettings((s) => s.sidebarWidth);
  return (
    <aside className="sidebar" style={{ width }}>
      <div className="sidebar-head drag-region">{!api().isDesktop && <PreviewTrafficLights />}</div>
    </aside>
  );
}
