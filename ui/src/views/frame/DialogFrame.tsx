import { useEffect, useId, useLayoutEffect, useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { t } from '../../i18n';
import { pushLayer } from './layers';

export interface DialogFrameProps {
  title?: ReactNode;
  /** Box width in pixels; 480 unless given. */
  width?: number;
  onClose: () => void;
  /** False keeps the dialog open on a press outside the box (Escape still closes). */
  dismissable?: boolean;
  /** False leaves focus where the dialog's own code puts it. */
  autoFocus?: boolean;
  /** Buttons row at the bottom. */
  footer?: ReactNode;
  /** Hides the close button of the head. */
  hideClose?: boolean;
  className?: string;
  /** Accessible name when there is no visible title. */
  ariaLabel?: string;
  /** Marks an alert dialog (confirmations). */
  role?: 'dialog' | 'alertdialog';
  children?: ReactNode;
}

const TEXT_FIELD =
  'input:not([type=checkbox]):not([type=radio]):not([type=hidden]):not([disabled]), textarea:not([disabled]), [contenteditable="true"]';
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

/** Where focus goes when a dialog opens: marked element, text field or primary button, else the box. */
export function initialFocusTarget(box: HTMLElement): HTMLElement {
  return (
    box.querySelector<HTMLElement>('[data-autofocus], [autofocus]') ??
    box.querySelector<HTMLElement>(TEXT_FIELD) ??
    box.querySelector<HTMLElement>('.btn.primary:not([disabled]), .btn.danger:not([disabled])') ??
    box
  );
}

/**
 * The modal box every dialog uses: overlay, optional head with a close button, body and buttons.
 * Escape closes it (only the topmost dialog), a press on the overlay too unless not dismissable;
 * focus moves in on opening, stays inside while Tab cycles, and returns where it was on closing.
 */
export function DialogFrame({
  title,
  width = 480,
  onClose,
  dismissable = true,
  autoFocus = true,
  footer,
  hideClose = false,
  className,
  ariaLabel,
  role = 'dialog',
  children,
}: DialogFrameProps) {
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => pushLayer(() => close.current()), []);

  useLayoutEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    if (autoFocus && box.current) {
      const target = initialFocusTarget(box.current);
      target.focus({ preventScroll: true });
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) {
        target.select();
      }
    }
    return () => {
      // The element may have left the page with the dialog's opener; then focus stays put.
      if (previous && previous.isConnected) previous.focus({ preventScroll: true });
    };
    // Focus is taken once per opening, not on every re-render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const trapTab = (event: React.KeyboardEvent) => {
    if (event.key !== 'Tab' || !box.current) return;
    const all = [...box.current.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
      (el) => el.offsetParent !== null || el === document.activeElement,
    );
    if (all.length === 0) {
      event.preventDefault();
      return;
    }
    const first = all[0];
    const last = all[all.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === box.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      className="dialog-overlay"
      onMouseDown={(event) => {
        if (dismissable && event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={box}
        className={className ? `dialog ${className}` : 'dialog'}
        style={{ width }}
        role={role}
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-label={title ? undefined : ariaLabel}
        tabIndex={-1}
        onKeyDown={trapTab}
      >
        {(title || !hideClose) && (
          <div className="dialog-head">
            {title ? (
              <h2 id={titleId} className="dialog-title">
                {title}
              </h2>
            ) : (
              <span />
            )}
            {!hideClose && (
              <button
                type="button"
                className="icon-btn sm dialog-close"
                aria-label={t('Close')}
                title={t('Close')}
                onClick={onClose}
              >
                <X size={15} aria-hidden="true" />
              </button>
            )}
          </div>
        )}
        <div className="dialog-body">{children}</div>
        {footer && <div className="dialog-footer">{footer}</div>}
      </div>
    </div>
  );
}
