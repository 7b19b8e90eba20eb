export type PluralCategory = 'zero' | 'one' | 'two' | 'few' | 'many' | 'other';

// Written out rather than taken from Intl.PluralRules so the choice does not depend on the
// ICU data the web view happens to ship.

export function englishPlural(n: number): PluralCategory {
  return n === 1 ? 'one' : 'other';
}

export function russianPlural(n: number): PluralCategory {
  if (!Number.isInteger(n)) return 'other';
  const abs = Math.abs(n);
  const mod10 = abs % 10;
  const mod100 = abs % 100;
  if (mod10 === 1 && mod100 !== 11) return 'one';
  if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return 'few';
  return 'many';
}
