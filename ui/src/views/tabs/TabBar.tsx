/** The row of open tabs above the body; its free space is a window drag region. */
export function TabBar() {
  return <div className="tab-bar drag-region" role="tablist" />;
}
