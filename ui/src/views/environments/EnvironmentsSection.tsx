/** The sidebar's list of environments; filled in by the environments work. */
export function EnvironmentsSection() {
  return <div className="sidebar-section-placeholder" />;
}
