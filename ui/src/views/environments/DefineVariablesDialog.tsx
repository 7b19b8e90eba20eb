/** The "Define variables" dialog; renders nothing while closed. */
export function DefineVariablesDialog() {
  return null;
}
