/** The search palette; renders nothing while closed. */
export function SearchPalette() {
  return null;
}
