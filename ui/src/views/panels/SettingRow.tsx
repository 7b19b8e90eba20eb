import type { ReactNode } from 'react';

export interface SettingRowProps {
  label?: ReactNode;
  /** Id of the label, for controls that name themselves by it. */
  labelId?: string;
  children: ReactNode;
}

/** A line of the settings dialog: the setting's name on the left, its control on the right. */
export function SettingRow({ label, labelId, children }: SettingRowProps) {
  return (
    <div className="settings-row">
      <div className="settings-row-label" id={labelId}>
        {label}
      </div>
      <div className="settings-row-control">{children}</div>
    </div>
  );
}
