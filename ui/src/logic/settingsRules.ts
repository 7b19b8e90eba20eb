/**
 * The timeout as stored from what the field holds: a number of milliseconds, 0 for anything
 * that is not a number, never below 0. Fractions are cut, the transfer counts whole ms.
 */
export function sanitizeTimeout(text: string): number {
  const trimmed = text.trim();
  if (!trimmed) return 0;
  const n = Number(trimmed);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return Math.min(Math.floor(n), Number.MAX_SAFE_INTEGER);
}
