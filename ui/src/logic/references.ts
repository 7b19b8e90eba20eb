/** One `{{name}}` occurrence in a text; `start`/`end` span the braces. */
export interface Reference {
  name: string;
  start: number;
  end: number;
}

// Shortest match, left to right; braces may not appear inside a name, spaces may.
const REFERENCE = /\{\{([^{}]+?)\}\}/g;

/** Every reference in `text`, in order of occurrence (duplicates kept). */
export function findReferences(text: string): Reference[] {
  const out: Reference[] = [];
  if (!text || !text.includes('{{')) return out;
  for (const m of text.matchAll(REFERENCE)) {
    const start = m.index ?? 0;
    out.push({ name: m[1], start, end: start + m[0].length });
  }
  return out;
}

/** Reference names in order of occurrence, duplicates kept. */
export function referenceNames(text: string): string[] {
  return findReferences(text).map((r) => r.name);
}

/** Distinct reference names in order of first appearance. */
export function namesIn(text: string): string[] {
  return [...new Set(referenceNames(text))];
}

/** Replaces every reference by what `replace` returns; `undefined` keeps it as written. */
export function replaceReferences(
  text: string,
  replace: (name: string) => string | undefined,
): { text: string; replaced: number } {
  let replaced = 0;
  const out = text.replace(REFERENCE, (whole, name: string) => {
    const value = replace(name);
    if (value === undefined) return whole;
    replaced++;
    return value;
  });
  return { text: out, replaced };
}
