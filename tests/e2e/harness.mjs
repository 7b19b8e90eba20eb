// The small test API the *.e2e.mjs files use: `test(name, fn)` registers a journey; the runner
// gives each one a fresh server and browser context and cleans both up whatever happens.

export const registered = [];

/**
 * Registers a test. `fn` receives a context:
 * - `server`: the running `quenderby --serve` (see server.mjs: url, origin, token, ipc, http);
 * - `page`: a page of a fresh browser context, not yet navigated;
 * - `newPage(options)`: another page in its own context (Playwright context options);
 * - `openApp(page?)`: opens the served page with the session token and waits for the app;
 * - `restart()`: stops the server keeping its data and starts a new one on it (a restart of the
 *   app); `server` then names the new one, and pages must be opened again;
 * - `waitForText(page, selector, text)`: waits until the element shows exactly `text`;
 * - `errors(page)`: console errors and uncaught exceptions the page reported so far;
 * - `httpServer()`: starts a loopback HTTP server to send requests to (see httpServer.mjs: echo,
 *   status, delay, redirect, gzip, cookies, sized bodies), closed when the test ends;
 * - `shoot(page, name)`: saves the page in light and dark, English and Russian under
 *   artifacts/screens/ (see shoot.mjs).
 * With `{ serve: false }` the test gets none of these: it checks the build around the binary.
 */
export function test(name, fn, { serve = true } = {}) {
  registered.push({ name, fn, serve });
}

export class CheckFailed extends Error {}

export function check(condition, message) {
  if (!condition) throw new CheckFailed(message);
}

export function checkEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new CheckFailed(`${what}: expected ${e}, got ${a}`);
}

/**
 * Polls `probe` (which may be async) until it answers a truthy value, and returns that value;
 * throws after `timeout` ms naming `what`. For conditions outside the page, such as stored values
 * read through the server: the page's own `waitForFunction` does not await promises.
 */
export async function waitUntil(probe, what, { timeout = 15_000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new CheckFailed(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}
