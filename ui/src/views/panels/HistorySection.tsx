/** The sidebar's history list; filled in by the history work. */
export function HistorySection() {
  return <div className="sidebar-section-placeholder" />;
}
