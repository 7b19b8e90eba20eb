import type { ReactNode } from 'react';

export interface ToggleSwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** The text beside the switch; it is also the switch's accessible name. */
  children?: ReactNode;
  /** Accessible name when there is no visible text. */
  ariaLabel?: string;
  disabled?: boolean;
  autoFocus?: boolean;
}

/** An on/off switch with its label; the whole line toggles it. */
export function ToggleSwitch({
  checked,
  onChange,
  children,
  ariaLabel,
  disabled,
  autoFocus,
}: ToggleSwitchProps) {
  return (
    <label className={disabled ? 'toggle is-disabled' : 'toggle'}>
      <input
        type="checkbox"
        role="switch"
        className="toggle-input"
        checked={checked}
        disabled={disabled}
        aria-label={ariaLabel}
        data-autofocus={autoFocus ? '' : undefined}
        onChange={(e) => onChange(e.target.checked)}
      />
      <span className="toggle-track" aria-hidden="true">
        <span className="toggle-thumb" />
      </span>
      {children !== undefined && <span className="toggle-text">{children}</span>}
    </label>
  );
}
