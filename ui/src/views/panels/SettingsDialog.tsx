/** Renders nothing while closed. */
export function SettingsDialog() {
  return null;
}
