/** Renders nothing while closed. */
export function CookieManager() {
  return null;
}
