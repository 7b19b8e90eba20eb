import { useRef } from 'react';
import { Plus } from 'lucide-react';
import { t } from '../../i18n';
import { runCommand } from '../../logic/commands';
import { shortcutText } from '../../logic/shortcuts';
import { EnvironmentSelector } from '../environments/EnvironmentSelector';
import { UpdateButton } from '../panels/UpdateButton';
import { useTabs } from '../../stores/tabs';
import { TabItem } from './TabItem';
import './tabs.css';

/**
 * The row of open tabs above the body, then the new-request button. The free space after them
 * is a window drag region; the environment selector and the update button sit at its right end.
 */
export function TabBar() {
  const ids = useTabs((s) => s.tabs.map((x) => x.id).join(' '));
  const list = ids ? ids.split(' ') : [];
  const strip = useRef<HTMLDivElement>(null);
  return (
    <div className="tab-bar drag-region">
      <div
        ref={strip}
        className="tab-strip"
        role="tablist"
        onWheel={(e) => {
          // A plain mouse wheel only turns vertically; the strip only scrolls sideways.
          const el = strip.current;
          if (el && Math.abs(e.deltaY) > Math.abs(e.deltaX)) el.scrollLeft += e.deltaY;
        }}
      >
        {list.map((id) => (
          <TabItem key={id} tabId={id} />
        ))}
      </div>
      <button
        type="button"
        className="tab-new"
        title={`${t('New request')} (${shortcutText('new_request')})`}
        aria-label={t('New request')}
        onClick={() => runCommand('new_request')}
      >
        <Plus size={15} aria-hidden="true" />
      </button>
      <div className="tab-bar-space" />
      <div className="tab-bar-tools">
        <UpdateButton />
        <EnvironmentSelector />
      </div>
    </div>
  );
}
