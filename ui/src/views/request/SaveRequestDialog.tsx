/** The "Save request" dialog for an unsaved tab; renders nothing while closed. */
export function SaveRequestDialog() {
  return null;
}
