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

// The serve face's bridge also takes the arguments as a Blob of their JSON text, which the page
// builds in pieces for a large value; the back end must store exactly what an object gives.
test('the bridge sends arguments given as a Blob of their JSON text as they are', async (t) => {
  const page = await t.openApp();
  const outcome = await page.evaluate(async () => {
    const bridge = window.__QUENDERBY__;
    const value = `{"raw":"${'ä \\"q\\" ✓ \u{1F600}\\n'.repeat(150_000)}"}`;
    const args = JSON.stringify({ key: 'blob-probe', value });
    // Pieces cut anywhere, even inside an escape, but never inside a character's UTF-16 pair:
    // a Blob encodes each string on its own.
    let blob = new Blob([]);
    for (let i = 0; i < args.length;) {
      let end = Math.min(args.length, i + 65_537);
      const code = args.charCodeAt(end - 1);
      if (end < args.length && code >= 0xd800 && code <= 0xdbff) end--;
      blob = new Blob([blob, args.slice(i, end)]);
      i = end;
    }
    const set = await bridge.invoke('kv_set', blob).then(
      (v) => ({ ok: true, v }),
      (e) => ({ ok: false, e }),
    );
    const bad = await bridge.invoke('kv_get', new Blob(['{"key":'])).then(
      () => ({ ok: true }),
      (e) => ({ ok: false, e: String(e) }),
    );
    const back = await bridge.invoke('kv_get', { key: 'blob-probe' });
    return { blobArgs: bridge.blobArgs, set, bad, same: back === value, length: value.length };
  });
  checkEqual(outcome.blobArgs, true, 'the serve bridge says it takes Blobs');
  checkEqual(outcome.set, { ok: true, v: null }, 'kv_set from a Blob');
  checkEqual(outcome.bad.ok, false, 'a Blob that is not JSON is refused');
  checkEqual(outcome.same, true, 'the stored value is the one sent');
  const stored = await t.server.ipc('kv_get', { key: 'blob-probe' });
  checkEqual(stored?.length, outcome.length, 'stored length');
});
