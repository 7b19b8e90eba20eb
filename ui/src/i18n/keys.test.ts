import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import ru from './ru.json';
import { flattenSections, type SectionedDictionary } from './index';

// Every literal key the page's sources pass to t(), plural(), richText() or mark() must have a
// Russian entry; keys computed at run time cannot be checked here and are left to their callers.

const SRC = join(__dirname, '..');
const dictionary = flattenSections(ru as SectionedDictionary);

function sources(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...sources(path));
    else if (/\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name)) out.push(path);
  }
  return out;
}

// A call of one of the lookup functions whose first argument is one string literal, closed by
// a comma or a parenthesis. `\b` keeps `set(`, `at(` and the like out; a dot before the name
// keeps method calls of other objects (`x.t(`) out.
const CALL =
  /(?<![.\w$])(?:t|mark|richText)\(\s*(?:'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)"|`((?:[^`\\$]|\\.)*)`)\s*[,)]/g;

function unescape(text: string): string {
  return text.replace(/\\(.)/g, (_, c: string) => (c === 'n' ? '\n' : c));
}

export function literalKeys(code: string): string[] {
  const keys: string[] = [];
  for (const m of code.matchAll(CALL)) keys.push(unescape(m[1] ?? m[2] ?? m[3] ?? ''));
  return keys;
}

describe('keys passed to the lookup', () => {
  it('finds literal keys in the forms the sources use', () => {
    const code = `
      t('Save'); t("Cancel", { n: 1 }); mark('Cannot save: {error}');
      t(\`Multi \\\`tick\\\`\`); richText('It\\'s {name}', {});
      t(key); t('a' + b); x.t('Not a lookup'); set('Not a lookup'); t(\`\${dynamic}\`);
    `;
    expect(literalKeys(code)).toEqual([
      'Save',
      'Cancel',
      'Cannot save: {error}',
      'Multi `tick`',
      "It's {name}",
    ]);
  });

  it('has a Russian entry for every literal key in the sources', () => {
    const missing: string[] = [];
    let seen = 0;
    for (const file of sources(SRC)) {
      for (const key of literalKeys(readFileSync(file, 'utf8'))) {
        seen++;
        if (!(key in dictionary)) missing.push(`${relative(SRC, file)}: ${JSON.stringify(key)}`);
      }
    }
    expect(seen).toBeGreaterThan(20);
    expect(missing).toEqual([]);
  });
});
