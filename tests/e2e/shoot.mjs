// Screenshots of a named view in both themes and both languages, for people to look at:
//   artifacts/screens/<name>-<light|dark>-<en|ru>.png
// The page is switched in place through its stores (nothing is written to the settings), so
// whatever the journey opened stays open; the original theme and language come back after.
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SCREENS_DIR = join(
  resolve(dirname(fileURLToPath(import.meta.url)), '..', '..'),
  'artifacts',
  'screens',
);

const THEMES = ['light', 'dark'];
const LANGUAGES = ['en', 'ru'];

async function showAs(page, theme, language) {
  await page.evaluate(
    ([theme, language]) => window.__qd.stores.settings.setState({ theme, language }),
    [theme, language],
  );
  await page.waitForFunction(
    ([theme, language]) =>
      document.documentElement.getAttribute('data-theme') === theme &&
      document.documentElement.lang === language,
    [theme, language],
    { timeout: 10_000 },
  );
  // Two frames: React has committed and the browser has painted the new texts and colours.
  await page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
}

/**
 * Saves the page as it is now under `name` in the four looks; returns the file paths.
 * `name` becomes part of a file name: letters, digits, dots and dashes. `prepare(page)`, when
 * given, runs after each switch of look, for views that must be reopened in the new language
 * (a context menu keeps the texts it was opened with).
 */
export async function shoot(page, name, { fullPage = false, prepare = null } = {}) {
  if (!/^[A-Za-z0-9._-]+$/.test(name))
    throw new Error(`screenshot name "${name}" is not a file name`);
  mkdirSync(SCREENS_DIR, { recursive: true });
  const original = await page.evaluate(() => {
    const s = window.__qd.stores.settings.getState();
    return [s.theme, s.language];
  });
  const files = [];
  try {
    for (const theme of THEMES) {
      for (const language of LANGUAGES) {
        await showAs(page, theme, language);
        if (prepare) await prepare(page);
        const file = join(SCREENS_DIR, `${name}-${theme}-${language}.png`);
        await page.screenshot({
          path: file,
          fullPage,
          animations: 'disabled',
          caret: 'hide',
        });
        files.push(file);
      }
    }
  } finally {
    await page.evaluate(
      ([theme, language]) => window.__qd.stores.settings.setState({ theme, language }),
      original,
    );
  }
  return files;
}
