import { useTabs } from '../../stores/tabs';

/** The environment tab's editor; the environments work fills it in. */
export function EnvironmentTab({ tabId }: { tabId: string }) {
  const name = useTabs((s) => s.tabs.find((t) => t.id === tabId)?.name ?? '');
  return (
    <div className="tab-placeholder">
      <h2>{name}</h2>
    </div>
  );
}
