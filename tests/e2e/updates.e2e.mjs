// Journeys of the page's update service against a loopback HTTPS update service signed with a
// test key (updateServer.mjs). A build made with the tests takes that service from its
// environment and lets the page shorten its check times; nothing reaches an outside host.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { check, checkEqual, test, waitUntil } from './harness.mjs';
import { startServer } from './server.mjs';
import { startUpdateServer } from './updateServer.mjs';

const binary = () => resolve(process.argv[2]);
const TIMES = { firstCheckMs: 400, intervalMs: 700 };

/** Opens the app of `server` in a new page, with the shorter check times when given. */
async function open(t, server, times = null) {
  const page = await t.newPage();
  if (times) await page.addInitScript((v) => (window.__qdUpdateTimes = v), times);
  await page.goto(server.url);
  await page.waitForSelector('#root > .app');
  return page;
}

const status = (page) => page.evaluate(() => window.__qd.stores.update.getState().status);
const toasts = (page) => page.locator('.toast').allTextContents();

async function withUpdates(t, fn, { settings = null, offer = null } = {}) {
  const updates = await startUpdateServer();
  if (offer) updates.offer(...offer);
  let server = null;
  try {
    server = await startServer(binary(), { env: updates.env });
    if (settings) await server.ipc('kv_set', { key: 'settings', value: JSON.stringify(settings) });
    await fn(server, updates);
  } finally {
    await server?.stop();
    await updates.close();
  }
}

test('updates: with automatic checks off no check runs after the first-check time, but the status is followed', async (t) => {
  await withUpdates(
    t,
    async (server, updates) => {
      const page = await open(t, server, TIMES);
      await waitUntil(async () => (await status(page)).state === 'idle', 'the status fetched');
      // Past the first check and two more ticks of the (shortened) interval.
      const since = await page.evaluate(() => performance.now());
      await page.waitForFunction(
        (until) => performance.now() > until,
        since + TIMES.firstCheckMs + 2 * TIMES.intervalMs,
      );
      checkEqual(updates.hits, 0, 'manifest fetches with automatic checks off');
      // A check run elsewhere still reaches the page through the status events.
      await server.ipc('update_check');
      await page.getByRole('button', { name: 'Update', exact: true }).waitFor({ timeout: 30_000 });
      checkEqual(
        await status(page),
        { state: 'ready', version: '9.0.0', notes: 'Faster sends' },
        'followed status',
      );
      checkEqual(await toasts(page), [], 'an automatic or outside check notifies nothing');
    },
    { settings: { autoUpdate: false } },
  );
});

test('updates: with automatic checks on the first check runs by itself and the Update button appears', async (t) => {
  await withUpdates(t, async (server, updates) => {
    const page = await open(t, server, TIMES);
    const button = page.getByRole('button', { name: 'Update', exact: true });
    await button.waitFor({ timeout: 30_000 });
    check(updates.hits >= 1, 'the manifest was fetched');
    checkEqual(updates.downloads, 1, 'downloaded once');
    checkEqual(
      await button.getAttribute('title'),
      'Quenderby 9.0.0 is downloaded. Click to restart and update.\n\nFaster sends',
      'the button tooltip',
    );
    // Later ticks find the update ready and fetch nothing more.
    const hits = updates.hits;
    const since = await page.evaluate(() => performance.now());
    await page.waitForFunction((until) => performance.now() > until, since + 2 * TIMES.intervalMs);
    checkEqual(updates.hits, hits, 'no check once an update is ready');
  });
});

test('updates: a manual check tells each step; Update writes the note, flushes and restarts into the new program', async (t) => {
  await withUpdates(t, async (server, updates) => {
    const page = await open(t, server);
    await waitUntil(async () => (await status(page)).state === 'idle', 'the status fetched');
    await page.evaluate(() => window.__qd.stores.update.getState().check(true));
    await page
      .getByText('Quenderby 9.0.0 is ready: click “Update” to restart')
      .waitFor({ timeout: 30_000 });
    const told = await toasts(page);
    check(
      told.includes('Downloading Quenderby 9.0.0…'),
      `the download is told: ${JSON.stringify(told)}`,
    );
    checkEqual(
      await page.evaluate(() => window.__qd.stores.update.getState().manual),
      false,
      'the manual check ended',
    );
    // Once ready, asking again only repeats the ready notice.
    const hits = updates.hits;
    await page.evaluate(() => window.__qd.stores.ui.getState().set({ toasts: [] }));
    await page.evaluate(() => window.__qd.stores.update.getState().check(true));
    await page.getByText('Quenderby 9.0.0 is ready: click “Update” to restart').waitFor();
    checkEqual(updates.hits, hits, 'no second check');

    // A setting changed just before the click is still written: the install flushes first.
    await page.evaluate(() => window.__qd.stores.settings.getState().update({ timeoutMs: 4321 }));
    await page.getByRole('button', { name: 'Update', exact: true }).click();
    const started = await waitUntil(
      () => existsSync(updates.startedFile) && readFileSync(updates.startedFile, 'utf8'),
      'the installed program to be started',
    );
    checkEqual(started.trim(), '--serve --port 0', 'restarted with the same arguments');
    check(
      readFileSync(updates.target, 'utf8').includes('.started'),
      'the scratch program was replaced by the update',
    );

    // The same data, opened again: the note and the flushed setting are there.
    const again = await startServer(binary(), { env: { QUENDERBY_DATA_DIR: server.dataDir } });
    try {
      checkEqual(
        JSON.parse(await again.ipc('kv_get', { key: 'updated-to' })),
        { version: '9.0.0', notes: 'Faster sends' },
        'updated-to',
      );
      checkEqual(
        JSON.parse(await again.ipc('kv_get', { key: 'settings' })).timeoutMs,
        4321,
        'flushed settings',
      );
    } finally {
      await again.stop({ keepData: true });
    }
  });
});

test('updates: the updated note shows once after a restart onto the stored version', async (t) => {
  const { version } = await t.server.ipc('app_info');
  const cases = [
    [{ version, notes: 'Faster sends' }, `Quenderby is updated to ${version}. Faster sends`],
    [{ version, notes: null }, `Quenderby is updated to ${version}`],
    [{ version: '0.0.1', notes: 'Old' }, null],
  ];
  for (const [stored, text] of cases) {
    await t.server.ipc('kv_set', { key: 'updated-to', value: JSON.stringify(stored) });
    const page = await open(t, t.server);
    await waitUntil(
      async () => (await t.server.ipc('kv_get', { key: 'updated-to' })) === '',
      'the note cleared',
    );
    await waitUntil(async () => (await status(page)).state !== 'idle', 'the status fetched');
    if (text) await page.getByText(text, { exact: true }).waitFor();
    checkEqual(
      (await toasts(page)).filter((x) => x.startsWith('Quenderby is updated')),
      text ? [text] : [],
      `notes for ${JSON.stringify(stored)}`,
    );
    // Opened again: told once only.
    await page.reload();
    await page.waitForSelector('#root > .app');
    await waitUntil(async () => (await status(page)).state !== 'idle', 'the status fetched again');
    checkEqual(
      (await toasts(page)).filter((x) => x.startsWith('Quenderby is updated')),
      [],
      'not told twice',
    );
    await page.close();
  }
});

test('updates: a build without an update service is disabled and a manual check says so', async (t) => {
  const page = await t.openApp();
  await waitUntil(async () => (await status(page)).state === 'disabled', 'the disabled status');
  await page.evaluate(() => window.__qd.stores.update.getState().check(true));
  await page.getByText('Updates are off in development builds').waitFor();
  check(
    !(await page.getByRole('button', { name: 'Update', exact: true }).isVisible()),
    'no Update button',
  );
});
