// A large response in the desktop window: 20 MB of JSON from a loopback server is shown pretty,
// top first, and reaches its last line whole, through the app scheme's answers.
// Usage: node tests/gtk/response.e2e.mjs <path to quenderby>   (needs a display: run under xvfb-run)
import path from 'node:path';
import { sizedBody, startHttpServer } from '../e2e/httpServer.mjs';
import { WebDriver, waitFor } from './webdriver.mjs';
import { openApp, results, scratchHome } from './desktopKit.mjs';

const binary = path.resolve(process.argv[2] ?? 'build-debug/quenderby');
const { check, eq, finish } = results();
const { env, remove } = scratchHome('qd-desktop-response-');
const SIZE = 20 * 1000 * 1000;

/** The lines of the response editor on screen, with the line number of the caret's line. */
const shownLines = (driver) =>
  driver.execute(`
    const s = window.__qd.stores.tabs.getState();
    const r = s.responses[s.activeId];
    return {
      status: r ? r.status : null,
      code: r && r.meta ? r.meta.status : null,
      lines: [...document.querySelectorAll('.resp-text .cm-line')].map((l) => l.textContent),
      caretLine: document.querySelector('.resp-text .cm-activeLineGutter')?.textContent ?? null,
      banner: document.querySelector('.resp-banner')?.textContent ?? null,
    };`);

async function largeJson(http) {
  console.log('a 20 MB JSON response shown pretty');
  const driver = new WebDriver({ env });
  await driver.start();
  try {
    await openApp(driver, binary);
    await driver.execute(
      `const qd = window.__qd;
       const id = qd.tabs.newRequestTab({ data: { method: 'GET', url: arguments[0] } });
       void qd.tabs.sendTab(id);
       return true;`,
      [`${http.url}/bytes/${SIZE}?type=json`],
    );
    const top = await waitFor(
      async () => {
        const s = await shownLines(driver);
        return s.status === 'done' && s.lines.length > 3 && s;
      },
      { what: 'the first lines of the body', timeoutMs: 120000 },
    );
    eq('the send answered 200', top.code, 200);
    eq('the top of the body is pretty-printed', top.lines.slice(0, 4), [
      '[',
      '  {',
      '    "id": 0,',
      '    "name": "user 0",',
    ]);
    check(
      'the large-response banner is shown',
      /Large response/.test(top.banner ?? ''),
      String(top.banner),
    );

    // The whole printed body, line for line: its last lines and its line count.
    const printed = JSON.stringify(JSON.parse(sizedBody(SIZE, 'json').toString('latin1')), null, 2);
    const expected = printed.split('\n');
    await driver.execute(
      `document.querySelector('.resp-text .cm-content').focus();
       return true;`,
    );
    const end = await waitFor(
      async () => {
        await driver.chord('\uE009', '\uE010'); // Ctrl+End: the caret to the last line
        const s = await shownLines(driver);
        return s.caretLine === String(expected.length) && s;
      },
      { what: 'the last line of the body', timeoutMs: 120000 },
    ).catch(() => shownLines(driver));
    eq('the body reaches its last line', end.caretLine, String(expected.length));
    eq('the last lines are the end of the printed body', end.lines.slice(-3), expected.slice(-3));
  } finally {
    await driver.stop();
  }
}

const http = await startHttpServer();
try {
  await largeJson(http);
} catch (error) {
  check(`no exception: ${error.stack || error}`, false);
} finally {
  await http.close();
  remove();
}
finish();
