import { memo } from 'react';
import { CircleAlert, CircleCheck, Info } from 'lucide-react';
import { dismissToast, useUi, type Toast } from '../../stores/ui';

const ICONS = { info: Info, success: CircleCheck, error: CircleAlert } as const;

/** The visible notifications, newest at the bottom; a click dismisses one. */
export function Toasts() {
  const toasts = useUi((s) => s.toasts);
  return (
    <div className="toasts" role="status" aria-live="polite" aria-relevant="additions text">
      {toasts.map((toast) => (
        <ToastRow key={toast.id} toast={toast} />
      ))}
    </div>
  );
}

const ToastRow = memo(function ToastRow({ toast }: { toast: Toast }) {
  const Icon = ICONS[toast.kind] ?? Info;
  return (
    <div
      className={`toast ${toast.kind}`}
      data-kind={toast.kind}
      onClick={() => dismissToast(toast.id)}
    >
      <Icon className="toast-icon" size={16} aria-hidden="true" />
      <span className="toast-text">{toast.text}</span>
    </div>
  );
});
