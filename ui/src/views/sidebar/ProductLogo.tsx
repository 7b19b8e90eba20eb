/** The product mark: a rounded tile with a "Q" whose tail is a lightning stroke. */
export function ProductLogo() {
  return (
    <svg className="product-logo" width="64" height="64" viewBox="0 0 64 64" aria-hidden="true">
      <rect x="2" y="2" width="60" height="60" rx="16" className="product-logo-tile" />
      <circle cx="30" cy="30" r="14" className="product-logo-ring" />
      <path d="M36 36 l6 -2 l-3 7 l9 -1" className="product-logo-bolt" />
    </svg>
  );
}
