// Desktop journeys of the import: a file dragged from another X client and dropped on the window,
// and File → Import, then "Choose files…" in the native chooser, answered here by typing the path
// into it.
// Usage: node tests/gtk/import.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import fs from 'node:fs';
import path from 'node:path';
import { WebDriver, waitFor } from './webdriver.mjs';
import {
  buildDragSource,
  dragFilesOnto,
  invoke,
  openApp,
  results,
  scratchHome,
  waitForReport,
  windowOf,
  xdotool,
} from './desktopKit.mjs';

const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');
const { check, eq, finish } = results();
const { home, env, remove } = scratchHome('qd-desktop-import-');
const files = path.join(home, 'files');
fs.mkdirSync(files);

function collectionFile(name, requestName) {
  const file = path.join(files, `${name.replace(/\W+/g, '-')}.postman_collection.json`);
  fs.writeFileSync(
    file,
    JSON.stringify({
      info: {
        _postman_id: `id-${name}`,
        name,
        schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
      },
      item: [{ name: requestName, request: { method: 'GET', url: 'http://127.0.0.1:9/x' } }],
    }),
  );
  return file;
}

async function dropJourney() {
  console.log('a file dropped on the window');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    const file = collectionFile('Dropped Shop', 'List orders');
    const overlay = await dragFilesOnto(driver, buildDragSource(home), [file], env);
    check('a file dragged over the window shows the drop overlay', overlay);
    const state = await waitForReport(driver);
    check(
      'the drop opens the import dialog and shows its report',
      state.report,
      JSON.stringify(state),
    );
    eq('the report counts the dropped collection', state.tiles, ['1', '1', '0', '0']);
    const ws = await invoke(driver, 'load_workspace');
    eq(
      'the dropped collection is stored',
      ws.ok?.collections.map((c) => c.name),
      ['Dropped Shop'],
    );
    eq(
      'no overlay after the drop',
      await driver.execute(`return !!document.querySelector('.drop-overlay');`),
      false,
    );
  } finally {
    await driver.stop();
  }
}

async function chooserJourney() {
  console.log('File → Import and a file chosen in the native chooser');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    const file = collectionFile('Chosen API', 'Get thing');
    const pid = driver.appPid();
    // File → Import by its accelerator, pressed through the X server as a keyboard would.
    const app = windowOf(pid, '^Quenderby$');
    xdotool('windowfocus', '--sync', app.id, 'key', '--clearmodifiers', 'ctrl+o');
    await waitFor(() => driver.execute(`return !!document.querySelector('.import-dialog');`), {
      what: 'the import dialog',
    });
    // The click starts the native dialog, which answers later: nothing waits for it here.
    await driver.execute(`
      [...document.querySelectorAll('.import-dialog button')]
        .find((b) => b.textContent.includes('Choose files…'))
        .click();
      return true;`);
    const chooser = await waitFor(
      () => {
        try {
          return windowOf(pid, '^Choose Postman exports$');
        } catch {
          return false;
        }
      },
      { what: 'the native chooser' },
    );
    check('the chooser opens with its title', !!chooser.id);
    // Ctrl+L opens the chooser's location field, the path goes in and Enter picks the file. The
    // field is built while the first keys arrive and may drop some, so a chooser still open after
    // Enter gets the whole path again.
    const chooserOpen = () => {
      try {
        return !!windowOf(pid, '^Choose Postman exports$');
      } catch {
        return false;
      }
    };
    for (let attempt = 0; attempt < 3 && chooserOpen(); attempt += 1) {
      xdotool('windowfocus', '--sync', chooser.id);
      xdotool('key', '--clearmodifiers', 'ctrl+l');
      xdotool('key', '--clearmodifiers', 'ctrl+a');
      xdotool('type', '--delay', 60, file);
      xdotool('key', '--clearmodifiers', 'Return');
      await waitFor(() => !chooserOpen(), { what: 'the chooser to close', timeoutMs: 4000 }).catch(
        () => {},
      );
    }
    check('the chooser closes on the typed path', !chooserOpen());
    const state = await waitForReport(driver);
    check('the chosen file is imported and reported', state.report, JSON.stringify(state));
    eq('the report counts the chosen collection', state.tiles, ['1', '1', '0', '0']);
    const ws = await invoke(driver, 'load_workspace');
    check(
      'the chosen collection is stored',
      ws.ok?.collections.some((c) => c.name === 'Chosen API'),
      JSON.stringify(ws.ok?.collections.map((c) => c.name)),
    );
  } finally {
    await driver.stop();
  }
}

try {
  await dropJourney();
  await chooserJourney();
} catch (error) {
  check(`no exception: ${error.stack || error}`, false);
} finally {
  remove();
}
finish();
