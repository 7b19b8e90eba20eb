// Debian's Chromium driven by playwright-core from the page's own node_modules.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const requireFromUi = createRequire(join(root, 'ui', 'package.json'));
const { chromium } = requireFromUi('playwright-core');

export const CHROMIUM = process.env.QUENDERBY_CHROMIUM || '/usr/bin/chromium';

/**
 * Headless, quiet Chromium. Playwright gives every launch a fresh temporary profile directory
 * (its own --user-data-dir), and each test gets a fresh context inside it.
 */
export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // Containers often have a tiny /dev/shm; Chromium then crashes its renderers.
      '--disable-dev-shm-usage',
    ],
  });
}
