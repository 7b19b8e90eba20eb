import { useUi } from '../../stores/ui';
import { CookieManagerDialog } from './CookieManagerDialog';
import './panels.css';

/** The cookie manager, while the UI store asks for it; renders nothing otherwise. */
export function CookieManager() {
  const open = useUi((s) => s.cookies !== null);
  if (!open) return null;
  return <CookieManagerDialog />;
}
