// Closing the desktop window right after an edit: the page writes its tabs before the window
// goes, so the next run shows the edit, whether the window was closed by its keys or the app got
// SIGTERM. A page that is stuck does not keep the app from ending.
// Usage: node tests/gtk/close.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import path from 'node:path';
import { WebDriver, isRunning, pressKeys, waitFor } from './webdriver.mjs';
import { openApp, results, scratchHome } from './desktopKit.mjs';

const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');
const { check, eq, finish } = results();

const closers = {
  'Ctrl+Shift+W': (pid) => pressKeys(pid, 'ctrl+shift+w'),
  SIGTERM: (pid) => process.kill(pid, 'SIGTERM'),
};

async function closeAndWait(driver, how) {
  const pid = driver.appPid();
  closers[how](pid);
  return waitFor(() => !isRunning(pid), { what: 'the app to exit' }).catch(() => false);
}

// The tabs are written 400 ms after the last change; the close follows the edit within a few
// milliseconds, so only a write made for the close can bring the edit back.
async function editThenClose(env, how) {
  console.log(`an edit just before closing by ${how}`);
  const url = `http://127.0.0.1:9/closing-${how.replace(/\W/g, '')}`;
  let tabId;
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    tabId = await driver.execute(
      `const id = window.__qd.tabs.newRequestTab();
       window.__qd.tabs.editDraft(id, (d) => ({ ...d, url: arguments[0] }));
       return id;`,
      [url],
    );
    check(`${how} ends the app`, await closeAndWait(driver, how));
  } finally {
    await driver.stop();
  }

  const again = new WebDriver({ env });
  await again.start();
  try {
    await openApp(again, binary);
    const state = await again.execute(
      `const s = window.__qd.stores.tabs.getState();
       const tab = s.tabs.find((t) => t.id === arguments[0]);
       return [tab ? tab.draft.url : null, s.activeId === arguments[0]];`,
      [tabId],
    );
    eq(`after ${how} the next run has the edited tab, active`, state, [url, true]);
  } finally {
    await again.stop();
  }
}

async function stuckPage(env, how) {
  console.log(`a stuck page, closing by ${how}`);
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    // The page hangs as the close reaches it, before its own write can start.
    await driver.execute(
      `window.__QUENDERBY__.listen('close-requested', () => { for (;;) {} }); return true;`,
    );
    check(`${how} ends the app although the page never answers`, await closeAndWait(driver, how));
  } finally {
    await driver.stop();
  }
}

const { env, remove } = scratchHome('qd-desktop-close-');
try {
  for (const how of Object.keys(closers)) await editThenClose(env, how);
  // Keys reach the window's accelerators only after the page has seen them, so a stuck page is
  // closed from outside.
  await stuckPage(env, 'SIGTERM');
} catch (error) {
  check('close journey', false, error.stack || String(error));
} finally {
  remove();
}
finish();
