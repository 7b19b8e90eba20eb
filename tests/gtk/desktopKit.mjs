// Shared pieces of the desktop journeys: a scratch home, results, the bridge from the test side,
// X windows through xdotool, and a real drag of files from another X client onto the window.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { waitFor } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

/** A scratch home with its data folder, and the environment the app runs with. */
export function scratchHome(prefix) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const env = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY ?? '',
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'share'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: home,
    QUENDERBY_DATA_DIR: path.join(home, 'data'),
    NO_AT_BRIDGE: '1',
    // File choosers are GTK's own dialogs, inside the app, rather than a portal's.
    GTK_USE_PORTAL: '0',
    ASAN_OPTIONS: 'detect_leaks=0',
    UBSAN_OPTIONS: 'print_stacktrace=1',
  };
  return { home, env, remove: () => fs.rmSync(home, { recursive: true, force: true }) };
}

/** Counts checks and prints the summary line run.sh reads, under `label`. */
export function results(label = 'desktop e2e') {
  let passed = 0;
  let failed = 0;
  const check = (name, ok, detail = '') => {
    if (ok) {
      passed += 1;
      console.log(`  ok   ${name}`);
    } else {
      failed += 1;
      console.log(`  FAIL ${name}${detail ? `: ${detail}` : ''}`);
    }
  };
  const eq = (name, actual, expected) => {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    check(name, a === e, `got ${a}, expected ${e}`);
  };
  const finish = () => {
    console.log(`${label}: ${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
  };
  return { check, eq, finish };
}

const invokeScript = `
  const done = arguments[arguments.length - 1];
  window.__QUENDERBY__.invoke(arguments[0], arguments[1]).then(
    (value) => done({ ok: value === undefined ? null : value }),
    (error) => done({ failed: error === undefined ? null : error }));`;

/** Calls a command through the page's bridge; answers {ok} or {failed}. */
export const invoke = (driver, command, args = {}) =>
  driver.executeAsync(invokeScript, [command, args]);

/** Starts the app and waits until its page has booted and restored its tabs. */
export async function openApp(driver, binary) {
  await driver.newSession(binary, ['--testing']);
  await waitFor(
    () => driver.execute(`return !!(window.__qd && window.__qd.stores.tabs.getState().restored);`),
    { what: 'the page to boot', timeoutMs: 60000 },
  );
}

export const xdotool = (...args) => execFileSync('xdotool', args.map(String)).toString().trim();

/** The visible window of process `pid` whose name matches `name`, with its place and size. */
export function windowOf(pid, name) {
  const ids = xdotool('search', '--all', '--onlyvisible', '--pid', pid, '--name', name).split('\n');
  const geometry = xdotool('getwindowgeometry', '--shell', ids[0]);
  const value = (key) => Number(new RegExp(`${key}=(-?\\d+)`).exec(geometry)[1]);
  return {
    id: ids[0],
    x: value('X'),
    y: value('Y'),
    width: value('WIDTH'),
    height: value('HEIGHT'),
  };
}

/** Builds the drag source (drag_source.c), compiled here so the journeys need no extra binary. */
export function buildDragSource(dir) {
  const out = path.join(dir, 'drag-source');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'])
    .toString()
    .trim()
    .split(/\s+/);
  execFileSync('cc', ['-o', out, path.join(here, 'drag_source.c'), ...flags]);
  return out;
}

/**
 * Drags `files` from the drag source onto the middle of the app's window with the X server's
 * own pointer, so the drop goes through X drag-and-drop and GTK as a file manager's would.
 * Answers whether the page showed its drop overlay on the way.
 */
export async function dragFilesOnto(driver, dragSource, files, env) {
  const source = spawn(dragSource, files, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const seen = [];
  createInterface({ input: source.stdout }).on('line', (line) => seen.push(line));
  try {
    await waitFor(() => seen.includes('ready'), { what: 'the drag source window' });
    const app = windowOf(driver.appPid(), '^Quenderby$');
    const src = windowOf(source.pid, '^qd-drag-source$');
    const target = {
      x: app.x + Math.round(app.width * 0.6),
      y: app.y + Math.round(app.height * 0.5),
    };
    xdotool('mousemove', src.x + 60, src.y + 60, 'mousedown', 1);
    // Past GTK's drag threshold, then over the app.
    xdotool('mousemove', src.x + 80, src.y + 80);
    xdotool('mousemove', target.x - 20, target.y - 20);
    const overlay = await waitFor(
      async () => {
        xdotool('mousemove', target.x, target.y);
        return driver.execute(`return !!document.querySelector('.drop-overlay');`);
      },
      { what: 'the drop overlay' },
    ).catch(() => false);
    xdotool('mouseup', 1);
    await waitFor(() => seen.includes('end'), { what: 'the drag to end' }).catch(() => {});
    // As after a drop from a file manager, the window the files landed on takes the focus.
    xdotool('windowfocus', '--sync', app.id);
    return overlay;
  } finally {
    if (source.exitCode === null) source.kill('SIGTERM');
  }
}

/** The import dialog as the page shows it now. */
export const importState = (driver) =>
  driver.execute(`
    return {
      open: !!document.querySelector('.import-dialog'),
      report: !!document.querySelector('.import-report'),
      tiles: [...document.querySelectorAll('.import-tile-count')].map((el) => el.textContent),
      section: window.__qd.stores.ui.getState().section,
    };`);

/** Waits for the import report; answers the last state seen either way. */
export async function waitForReport(driver) {
  return waitFor(
    async () => {
      const s = await importState(driver);
      return s.report && s;
    },
    { what: 'the import report', timeoutMs: 30000 },
  ).catch(async () => importState(driver));
}
