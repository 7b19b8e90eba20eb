import { useUi } from '../../stores/ui';
import { CookieManagerDialog } from './CookieManagerDialog';
import './panels.css';

/** The cookie manager, while the UI store asks for it; renders nothing otherwise. */
export function CookieManager() {
  const request = useUi((s) => s.cookies);
  if (!request) return null;
  return <CookieManagerDialog preselected={request.domain} />;
}
