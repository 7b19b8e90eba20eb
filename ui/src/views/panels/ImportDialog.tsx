/** Renders nothing while closed. */
export function ImportDialog() {
  return null;
}
