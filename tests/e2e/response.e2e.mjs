// The response pane: bodies of every size and kind, the body cache, cookies, errors and
// responses read back from history. Requests go only to the loopback test server.
import { check, checkEqual, test, waitUntil } from './harness.mjs';
import { sizedBody, startHttpServer } from './httpServer.mjs';
import { shoot } from './shoot.mjs';
import { sendFromNewTab, reopenAfterRestart } from './pageActions.mjs';

const MiB = 1024 * 1024;

/** Counts the page's response_body calls, with the arguments each carried. */
function watchBodyCalls(page) {
  const calls = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/ipc/response_body')) {
      calls.push(JSON.parse(request.postData() ?? '{}'));
    }
  });
  return calls;
}

async function open(t, page = t.page) {
  await t.openApp(page);
  await page.waitForFunction(() => window.__qd?.stores.tabs.getState().restored, null, {
    timeout: 30_000,
  });
  return page;
}

const send = sendFromNewTab;

/** Lines the body editor has drawn (it draws only what is in view). */
const lineCount = (page) => page.locator('.resp-text .cm-line').count();

test('response: a 204 shows that there is no body, without asking for one', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    const calls = watchBodyCalls(page);
    await send(page, `${http.url}/no-content`);
    await page.locator('.status-pill', { hasText: '204' }).waitFor();
    await page.getByText('The response has no body.').waitFor();
    checkEqual(calls.length, 0, 'response_body calls');
    checkEqual(t.errors(page), [], 'console errors');
  } finally {
    await http.close();
  }
});

test('response: a 60 MB text body shows its first 40 MiB under a banner; only that much crosses', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    const calls = watchBodyCalls(page);
    await send(page, `${http.url}/bytes/${60 * 1000 * 1000}?type=text`);
    await page
      .getByText('Showing the first 40.0 MB of 57.2 MB. Save the body to see all of it.')
      .waitFor({
        timeout: 60_000,
      });
    // Its top first, on its own, then what is shown: the text limit and one byte.
    checkEqual(
      calls.map((c) => c.limit),
      [32 * 1024, 40 * MiB + 1],
      'the body fetches ask for the top, then the text limit and one byte',
    );
  } finally {
    await http.close();
  }
});

test('response: a 5 MB JSON body is plain text under the large-response banner, without folding', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    await send(page, `${http.url}/bytes/${5 * MiB}?type=json`);
    await page
      .getByText('Large response (5.00 MB): syntax highlighting is off to keep things fast.')
      .waitFor({ timeout: 60_000 });
    await page.locator('.resp-text .cm-content').waitFor();
    checkEqual(await page.locator('.resp-text .cm-foldGutter').count(), 0, 'fold gutters');
  } finally {
    await http.close();
  }
});

test('response: a 20 MB JSON body is shown from its top while it decodes and ends whole', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    const size = 20 * 1000 * 1000;
    await send(page, `${http.url}/bytes/${size}?type=json`);
    await page.locator('.resp-text .cm-line').first().waitFor({ timeout: 60_000 });
    checkEqual(
      await page
        .locator('.resp-text .cm-line')
        .evaluateAll((lines) => lines.slice(0, 3).map((l) => l.textContent)),
      ['[', '  {', '    "id": 0,'],
      'the top of the printed body',
    );
    // Copying waits for the whole text, then the caret reaches the printed body's last line.
    const copy = page.getByRole('button', { name: 'Copy the body' });
    await waitUntil(() => copy.isEnabled(), 'the whole body', { timeout: 60_000 });
    const printed = JSON.stringify(
      JSON.parse(sizedBody(size, 'json').toString('latin1')),
      null,
      2,
    ).split('\n');
    await page.locator('.resp-text .cm-content').focus();
    await page.keyboard.press('Control+End');
    await page
      .locator('.resp-text .cm-activeLineGutter', { hasText: String(printed.length) })
      .waitFor();
    checkEqual(
      await page
        .locator('.resp-text .cm-line')
        .evaluateAll((lines) => lines.slice(-2).map((l) => l.textContent)),
      printed.slice(-2),
      'the last lines of the printed body',
    );
    checkEqual(t.errors(page), [], 'console errors');
  } finally {
    await http.close();
  }
});

test('response: Pretty and Raw fetch each form once; switching back uses the cache', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    const calls = watchBodyCalls(page);
    await send(page, `${http.url}/echo?x=1`);
    await page.locator('.resp-text .cm-content').waitFor();
    await page.waitForFunction(() =>
      document.querySelector('.resp-text .cm-content')?.textContent.includes('"method"'),
    );
    check((await lineCount(page)) > 1, 'the pretty form spans lines');
    await page.getByRole('radio', { name: 'Raw' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.resp-text .cm-line').length === 1);
    await page.getByRole('radio', { name: 'Pretty' }).click();
    await page.getByRole('radio', { name: 'Raw' }).click();
    await page.getByRole('radio', { name: 'Pretty' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.resp-text .cm-line').length > 1);
    checkEqual(
      calls.map((c) => c.pretty),
      [true, false],
      'response_body calls (pretty flag)',
    );
    await shoot(page, 'response-body');
  } finally {
    await http.close();
  }
});

test('response: cookies of a response: deleted, session and a dotted mixed-case domain', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    const headers = ['gone=1; Max-Age=0', 'plain=2', 'wide=3; Domain=.Example.Test; Path=/x'];
    await send(
      page,
      `${http.url}/set-cookie?${headers.map((h) => `h=${encodeURIComponent(h)}`).join('&')}`,
    );
    const tab = page.locator('.resp .subtabs').getByRole('tab', { name: /Cookies/ });
    await tab.click();
    const rows = page.locator('.resp-table tbody tr');
    await rows.nth(2).waitFor();
    const cells = await rows.evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)),
    );
    checkEqual(
      cells.map(([name, , domain, path, expires]) => [name, domain, path, expires]),
      [
        ['gone', '127.0.0.1', '/', 'Deleted'],
        ['plain', '127.0.0.1', '/', 'Session'],
        ['wide', 'example.test', '/x', 'Session'],
      ],
      'cookie rows',
    );
    checkEqual(await tab.locator('.subtab-badge').textContent(), '3', 'cookies badge');
    await shoot(page, 'response-cookies');
    await page
      .locator('.resp .subtabs')
      .getByRole('tab', { name: /Headers/ })
      .click();
    await shoot(page, 'response-headers');
    await page
      .locator('.resp .subtabs')
      .getByRole('tab', { name: /Timeline/ })
      .click();
    await page.getByText('Connection log').waitFor();
    await shoot(page, 'response-timeline');
  } finally {
    await http.close();
  }
});

test('response: a timeout shows its card with the hint and the partial log; a cancel the quiet card', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    await page.evaluate(() => window.__qd.stores.settings.getState().update({ timeoutMs: 400 }));
    await send(page, `${http.url}/delay/5000`);
    await page.getByText('The request timed out').waitFor();
    await page
      .getByText('Increase the timeout in Settings, or check that the server answers.')
      .waitFor();
    const log = await page.locator('.conn-log').textContent();
    check(log.includes('> GET /delay/5000'), `the log shows the request line: ${log}`);
    await shoot(page, 'response-error-timeout');

    await page.evaluate(() => window.__qd.stores.settings.getState().update({ timeoutMs: 0 }));
    await page.locator('.tab-new').click();
    await page.locator('[aria-label="Request URL"]').first().click();
    await page.keyboard.type(`${http.url}/delay/20000`);
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await page.locator('.resp-loading').getByRole('button', { name: 'Cancel' }).click();
    await page.locator('.error-card-title', { hasText: 'Request cancelled' }).waitFor();
    await page.locator('.status-pill', { hasText: 'Cancelled' }).waitFor();
    check(await page.locator('.error-card.is-quiet').isVisible(), 'the cancelled card is quiet');
    await shoot(page, 'response-error-cancelled');
  } finally {
    await http.close();
  }
});

test('response: after a restart a tab shows its last response from history; a large body was not kept', async (t) => {
  const http = await startHttpServer();
  try {
    const page = await open(t);
    await send(page, `${http.url}/echo?kept=yes`);
    await send(page, `${http.url}/bytes/${3 * MiB}?type=text`);
    // Polled from here: the page's own store may not have written the ids yet.
    await waitUntil(async () => {
      const text = await t.server.ipc('kv_get', { key: 'tabs' });
      if (!text) return false;
      const stored = JSON.parse(text);
      return (
        stored.tabs.length === 2 && stored.tabs.every((x) => typeof x.lastHistoryId === 'number')
      );
    }, 'both history ids stored');
    const again = await reopenAfterRestart(t, page);
    // The active tab is the large one: history kept its response but not its body.
    await again.locator('.history-badge', { hasText: 'history' }).waitFor();
    await again
      .getByText(
        'The body is not available: it was not kept in history (only bodies up to 2 MB are).',
      )
      .waitFor();
    await again.locator('.tab').first().click();
    await again.locator('.history-badge').waitFor();
    await again.waitForFunction(() =>
      document.querySelector('.resp-text .cm-content')?.textContent.includes('kept'),
    );
  } finally {
    await http.close();
  }
});
