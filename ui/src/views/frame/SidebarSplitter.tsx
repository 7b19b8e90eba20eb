import { t } from '../../i18n';
import { settingsStore, useSettings } from '../../stores/settings';
import { Splitter } from './Splitter';

export const SIDEBAR_MIN = 220;
export const SIDEBAR_MAX = 520;
export const SIDEBAR_DEFAULT = 290;

export const clampSidebar = (width: number) =>
  Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, Math.round(width)));

/** The separator right of the sidebar: dragging sets its width, a double-click restores 290. */
export function SidebarSplitter() {
  const width = useSettings((s) => s.sidebarWidth);
  const update = (next: number) => {
    const clamped = clampSidebar(next);
    if (clamped !== settingsStore.getState().sidebarWidth)
      settingsStore.getState().update({ sidebarWidth: clamped });
  };
  return (
    <Splitter
      orientation="vertical"
      label={t('Resize the sidebar')}
      value={width}
      min={SIDEBAR_MIN}
      max={SIDEBAR_MAX}
      onDrag={(position) => update(position)}
      onStep={(delta) => update(settingsStore.getState().sidebarWidth + delta)}
      onDoubleClick={() => update(SIDEBAR_DEFAULT)}
    />
  );
}
