import { checkEqual, test } from './harness.mjs';

// The page reaches the back end only through the bridge the server injects; its promises must
// carry the back end's values and its errors exactly as the adapter expects them.
test('the bridge resolves with command values and rejects with the error text', async (t) => {
  const page = await t.openApp();
  const outcome = await page.evaluate(async () => {
    const bridge = window.__QUENDERBY__;
    const settle = (p) =>
      p.then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error }),
      );
    return {
      ipcBase: bridge.ipcBase,
      set: await settle(bridge.invoke('kv_set', { key: 'probe', value: 'ä "quoted" ✓' })),
      get: await settle(bridge.invoke('kv_get', { key: 'probe' })),
      missing: await settle(bridge.invoke('kv_get', { key: 'never-written' })),
      unknown: await settle(bridge.invoke('no_such_command', {})),
      badArgs: await settle(bridge.invoke('kv_get', { key: 42 })),
    };
  });
  checkEqual(outcome.ipcBase, '/ipc', 'ipcBase');
  checkEqual(outcome.set, { ok: true, value: null }, 'kv_set');
  checkEqual(outcome.get, { ok: true, value: 'ä "quoted" ✓' }, 'kv_get');
  checkEqual(outcome.missing, { ok: true, value: null }, 'kv_get of a missing key');
  for (const [name, result, words] of [
    ['unknown command', outcome.unknown, ['no_such_command']],
    ['wrong argument type', outcome.badArgs, ['key', 'kv_get']],
  ]) {
    checkEqual(result.ok, false, `${name} settles as a failure`);
    checkEqual(typeof result.error, 'string', `${name} error type`);
    for (const word of words) {
      checkEqual(
        result.error.includes(word),
        true,
        `${name} error "${result.error}" names ${word}`,
      );
    }
  }
  // What the page wrote through the bridge is what the back end stored.
  checkEqual(await t.server.ipc('kv_get', { key: 'probe' }), 'ä "quoted" ✓', 'stored value');
});
