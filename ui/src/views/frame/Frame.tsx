import { api } from '../../adapter';
import { useSettings } from '../../stores/settings';
import { Sidebar } from '../sidebar/Sidebar';
import { TabBar } from '../tabs/TabBar';
import { TabBody } from '../tabs/TabBody';
import { Overlays } from './Overlays';
import { SidebarSplitter } from './SidebarSplitter';
import { useFileDrop } from './useFileDrop';
import { useShortcuts } from './useShortcuts';
import { useWriteBeforeClose } from './useWriteBeforeClose';

/** Sidebar and its splitter on the left, tab bar over the active tab's body on the right, overlays above all. */
export function Frame() {
  const isDesktop = api().isDesktop;
  const sidebarHidden = useSettings((s) => s.sidebarHidden);
  useFileDrop();
  useShortcuts();
  useWriteBeforeClose();
  const classes = ['app', isDesktop ? 'is-desktop' : 'is-preview'];
  if (sidebarHidden) classes.push('sidebar-hidden');
  return (
    <div className={classes.join(' ')}>
      {!sidebarHidden && (
        <>
          <Sidebar />
          <SidebarSplitter />
        </>
      )}
      <main className="workspace">
        <TabBar />
        <TabBody />
      </main>
      <Overlays />
    </div>
  );
}
