import { describe, expect, it } from 'vitest';
import type { Adapter } from './adapter';
import type { Bridge } from './bridge';
import type { OutgoingRequest } from './types';
import { createDesktopAdapter, LARGE_VALUE_CHARS, STREAM_READ_BYTES } from './desktop';
import { defaultCollection, defaultFolder, defaultRequest } from '../logic/documents';

function fakeBridge() {
  const calls: [string, unknown][] = [];
  const listeners = new Map<string, ((p: unknown) => void)[]>();
  const bridge: Bridge = {
    ipcBase: '/ipc',
    invoke: async (command, args) => {
      calls.push([command, args]);
      // Byte commands answer a buffer; everything else here answers nothing.
      return command === 'response_body' ? new ArrayBuffer(0) : null;
    },
    listen: (event, cb) => {
      listeners.set(event, [...(listeners.get(event) ?? []), cb]);
      return () =>
        listeners.set(
          event,
          (listeners.get(event) ?? []).filter((x) => x !== cb),
        );
    },
    pickPaths: async () => '/only/one.json',
    pickSavePath: async () => null,
    setWindowTheme: () => {},
    _emit: (name, payload) => (listeners.get(name) ?? []).forEach((cb) => cb(payload)),
  };
  return { bridge, calls };
}

const req = defaultRequest();
const cookie = {
  domain: 'a.test',
  includeSubdomains: false,
  path: '/',
  secure: false,
  expires: 0,
  name: 'n',
  value: 'v',
  httpOnly: false,
};
const outgoing: OutgoingRequest = {
  method: 'GET',
  url: 'http://x',
  headers: [],
  body: { kind: 'none' },
  options: {
    followRedirects: true,
    maxRedirects: 10,
    verifyTls: true,
    timeoutMs: 0,
    httpVersion: '1.1',
    cookies: true,
  },
  execId: 'e1',
};
const history = { itemId: null, name: null, request: req };

// Operation, call, command and the exact argument object the back end decodes.
const table: [string, (a: Adapter) => Promise<unknown>, string, object][] = [
  ['loadWorkspace', (a) => a.loadWorkspace(), 'load_workspace', {}],
  ['getRequest', (a) => a.getRequest('r'), 'get_request', { id: 'r' }],
  ['getFolder', (a) => a.getFolder('f'), 'get_folder', { id: 'f' }],
  [
    'createCollection',
    (a) => a.createCollection('C'),
    'create_collection',
    { name: 'C', data: null },
  ],
  [
    'saveCollection',
    (a) => a.saveCollection('c', 'C', defaultCollection()),
    'save_collection',
    { id: 'c', name: 'C', data: defaultCollection() },
  ],
  [
    'reorderCollections',
    (a) => a.reorderCollections(['b', 'a']),
    'reorder_collections',
    { ids: ['b', 'a'] },
  ],
  [
    'createRequest',
    (a) => a.createRequest('c', null, 'R', req),
    'create_request',
    { collectionId: 'c', parentId: null, name: 'R', data: req },
  ],
  [
    'createFolder',
    (a) => a.createFolder('c', 'p', 'F'),
    'create_folder',
    { collectionId: 'c', parentId: 'p', name: 'F' },
  ],
  [
    'saveRequest',
    (a) => a.saveRequest('r', 'R', req),
    'save_request',
    { id: 'r', name: 'R', data: req },
  ],
  [
    'saveFolder',
    (a) => a.saveFolder('f', 'F', defaultFolder()),
    'save_folder',
    { id: 'f', name: 'F', data: defaultFolder() },
  ],
  [
    'renameNode',
    (a) => a.renameNode('item', 'i', 'N'),
    'rename_node',
    { kind: 'item', id: 'i', name: 'N' },
  ],
  [
    'deleteNode',
    (a) => a.deleteNode('collection', 'c'),
    'delete_node',
    { kind: 'collection', id: 'c' },
  ],
  [
    'moveItem',
    (a) => a.moveItem('i', 'c', null, 0),
    'move_item',
    { id: 'i', collectionId: 'c', parentId: null, index: 0 },
  ],
  ['duplicateItem', (a) => a.duplicateItem('i'), 'duplicate_item', { id: 'i' }],
  [
    'createEnvironment',
    (a) => a.createEnvironment('E'),
    'create_environment',
    { name: 'E', variables: null },
  ],
  [
    'saveEnvironment',
    (a) => a.saveEnvironment('e', 'E', []),
    'save_environment',
    { id: 'e', name: 'E', variables: [] },
  ],
  ['deleteEnvironment', (a) => a.deleteEnvironment('e'), 'delete_environment', { id: 'e' }],
  ['importPaths', (a) => a.importPaths(['/a']), 'import_paths', { paths: ['/a'] }],
  ['importText', (a) => a.importText('{}'), 'import_text', { text: '{}' }],
  [
    'exportCollection',
    (a) => a.exportCollection('c', '/p'),
    'export_collection',
    { id: 'c', path: '/p' },
  ],
  [
    'exportEnvironment',
    (a) => a.exportEnvironment('e', '/p'),
    'export_environment',
    { id: 'e', path: '/p' },
  ],
  [
    'sendRequest',
    (a) => a.sendRequest(outgoing, history),
    'send_request',
    { request: outgoing, history },
  ],
  ['cancelRequest', (a) => a.cancelRequest('e1'), 'cancel_request', { execId: 'e1' }],
  [
    'responseBody',
    (a) => a.responseBody(null, 7, true),
    'response_body',
    { execId: null, historyId: 7, pretty: true, limit: null },
  ],
  [
    'saveResponseBody',
    (a) => a.saveResponseBody('e1', null, '/o'),
    'save_response_body',
    { execId: 'e1', historyId: null, path: '/o' },
  ],
  ['historyList', (a) => a.historyList(), 'history_list', { limit: null, before: null }],
  ['historyList paged', (a) => a.historyList(50, 9), 'history_list', { limit: 50, before: 9 }],
  ['historyGet', (a) => a.historyGet(3), 'history_get', { id: 3 }],
  ['historyDelete', (a) => a.historyDelete(3), 'history_delete', { id: 3 }],
  ['historyClear', (a) => a.historyClear(), 'history_clear', {}],
  ['kvGet', (a) => a.kvGet('settings'), 'kv_get', { key: 'settings' }],
  ['kvSet', (a) => a.kvSet('ui', '{}'), 'kv_set', { key: 'ui', value: '{}' }],
  ['kvDelete', (a) => a.kvDelete('tab:1'), 'kv_delete', { key: 'tab:1' }],
  ['kvKeys', (a) => a.kvKeys('tab:'), 'kv_keys', { prefix: 'tab:' }],
  ['appInfo', (a) => a.appInfo(), 'app_info', {}],
  ['setLanguage', (a) => a.setLanguage('ru'), 'set_language', { lang: 'ru' }],
  ['cookiesList', (a) => a.cookiesList(), 'cookies_list', {}],
  ['cookieSave', (a) => a.cookieSave(cookie), 'cookie_save', { cookie, original: null }],
  [
    'cookieDelete',
    (a) => a.cookieDelete({ domain: 'a.test', path: '/', name: 'n' }),
    'cookie_delete',
    { domain: 'a.test', path: '/', name: 'n' },
  ],
  ['cookiesClear', (a) => a.cookiesClear(), 'cookies_clear', { domain: null }],
  ['variableUsage', (a) => a.variableUsage('c'), 'variable_usage', { collectionId: 'c' }],
  ['updateStatus', (a) => a.updateStatus(), 'update_status', {}],
  ['updateCheck', (a) => a.updateCheck(), 'update_check', {}],
  ['updateInstall', (a) => a.updateInstall(), 'update_install', {}],
];

describe('desktop adapter', () => {
  it.each(table)(
    '%s sends its command with the back end argument keys',
    async (_, run, command, args) => {
      const { bridge, calls } = fakeBridge();
      await run(createDesktopAdapter(bridge));
      expect(calls).toEqual([[command, args]]);
    },
  );

  it('a large stored value goes as a Blob of the same arguments where the bridge takes one', async () => {
    const large = `{"raw":"${'q"\\é✓\u{1F600}\n'.repeat(LARGE_VALUE_CHARS / 8)}"}`;
    const cases: [string, boolean, string, 'blob' | 'object'][] = [
      ['a large value to a bridge that takes Blobs', true, large, 'blob'],
      ['a small value to it', true, '{"a":1}', 'object'],
      ['a large value to a bridge that does not', false, large, 'object'],
    ];
    for (const [what, blobArgs, value, form] of cases) {
      const { bridge, calls } = fakeBridge();
      bridge.blobArgs = blobArgs;
      await createDesktopAdapter(bridge).kvSet('tab:1', value);
      expect(calls.length, what).toBe(1);
      const [command, args] = calls[0];
      expect(command, what).toBe('kv_set');
      expect(args instanceof Blob ? 'blob' : 'object', what).toBe(form);
      const sent = args instanceof Blob ? JSON.parse(await args.text()) : args;
      expect(sent.key, what).toBe('tab:1');
      expect(sent.value === value, what).toBe(true);
    }
  });

  it('passes answers and errors through unchanged', async () => {
    const { bridge } = fakeBridge();
    const httpError = { kind: 'connect', message: 'refused', timings: null, log: [], historyId: 4 };
    bridge.invoke = async (command) => {
      if (command === 'send_request') throw httpError;
      if (command === 'get_request') throw 'Not found: request x';
      return { version: '0.1.3', dataDir: '/d', userAgent: 'Quenderby/0.1.3' };
    };
    const a = createDesktopAdapter(bridge);
    await expect(a.appInfo()).resolves.toEqual({
      version: '0.1.3',
      dataDir: '/d',
      userAgent: 'Quenderby/0.1.3',
    });
    await expect(a.getRequest('x')).rejects.toBe('Not found: request x');
    await expect(a.sendRequest(outgoing, null)).rejects.toBe(httpError);
  });

  it('subscribes to back-end events and stops after unsubscribing', async () => {
    const { bridge } = fakeBridge();
    const a = createDesktopAdapter(bridge);
    const menus: string[] = [];
    const drops: unknown[] = [];
    const stop = a.onMenu((id) => menus.push(id));
    a.onFileDrop((e) => drops.push(e));
    bridge._emit('menu', 'new_request');
    stop();
    bridge._emit('menu', 'save');
    bridge._emit('file-drop', { type: 'drop', paths: ['/a.json'] });
    bridge._emit('file-drop', { type: 'cancelled', paths: ['/ignored'] });
    expect(menus).toEqual(['new_request']);
    expect(drops).toEqual([
      { type: 'drop', paths: ['/a.json'] },
      { type: 'leave', paths: [] },
    ]);
  });

  it('lets the window close only once the page has written what it holds', async () => {
    const { bridge } = fakeBridge();
    const log: string[] = [];
    bridge.watchClose = (on) => void log.push(`watch ${on}`);
    bridge.closeWindow = () => void log.push('close');
    const a = createDesktopAdapter(bridge);
    const settle = () => new Promise((r) => setTimeout(r, 0));

    let finishWrite = () => {};
    const stop = a.onCloseRequest(async () => {
      log.push('write');
      await new Promise<void>((r) => (finishWrite = r));
      log.push('written');
    });
    bridge._emit('close-requested', null);
    await settle();
    expect(log).toEqual(['watch true', 'write']);
    finishWrite();
    await settle();
    expect(log).toEqual(['watch true', 'write', 'written', 'close']);

    stop();
    bridge._emit('close-requested', null);
    await settle();
    expect(log.slice(4)).toEqual(['watch false']);

    // A write that fails still lets the window go.
    log.length = 0;
    a.onCloseRequest(() => Promise.reject(new Error('disk full')));
    bridge._emit('close-requested', null);
    await settle();
    expect(log).toEqual(['watch true', 'close']);
  });

  it('never asks to hold a close where the bridge cannot (a browser tab)', async () => {
    const { bridge, calls } = fakeBridge();
    let ran = false;
    createDesktopAdapter({ ...bridge, platform: 'serve' }).onCloseRequest(() => {
      ran = true;
    });
    bridge._emit('close-requested', null);
    await new Promise((r) => setTimeout(r, 0));
    expect(ran).toBe(false);
    expect(calls).toEqual([]);
  });

  it('hands byte answers over as bytes', async () => {
    const { bridge } = fakeBridge();
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
    for (const answer of [bytes.buffer.slice(0), bytes.slice(), new DataView(bytes.buffer)]) {
      bridge.invoke = async () => answer;
      const body = await createDesktopAdapter(bridge).responseBody('e', null, false);
      expect(body).toBeInstanceOf(Uint8Array);
      expect([...body]).toEqual([0x89, 0x50, 0x4e, 0x47]);
    }
    bridge.invoke = async () => null;
    await expect(createDesktopAdapter(bridge).responseBody('e', null, false)).rejects.toThrow();
  });

  it('reads a body in the chunks of its stream, or whole from a bridge without streams', async () => {
    const collect = async (chunks: AsyncIterable<Uint8Array>) => {
      const out: number[][] = [];
      for await (const chunk of chunks) out.push([...chunk]);
      return out;
    };
    const { bridge, calls } = fakeBridge();
    const args = { execId: 'e', historyId: null, pretty: true, limit: 9 };
    // Without a stream the answer comes whole, by the same command.
    bridge.invoke = async (command, a) => {
      calls.push([command, a]);
      return new Uint8Array([1, 2, 3]).buffer;
    };
    expect(
      await collect(createDesktopAdapter(bridge).responseBodyChunks('e', null, true, 9)),
    ).toEqual([[1, 2, 3]]);
    let cancelled = false;
    bridge.invokeStream = async (command, a) => {
      calls.push([`${command} (stream)`, a]);
      let sent = 0;
      return new ReadableStream<Uint8Array>({
        pull(controller) {
          if (sent === 3) controller.close();
          else controller.enqueue(new Uint8Array([sent++, 9]));
        },
        cancel() {
          cancelled = true;
        },
      });
    };
    const adapter = createDesktopAdapter(bridge);
    expect(await collect(adapter.responseBodyChunks('e', null, true, 9))).toEqual([
      [0, 9],
      [1, 9],
      [2, 9],
    ]);
    expect(cancelled).toBe(false);
    // Leaving after the first chunk stops the stream.
    for await (const chunk of adapter.responseBodyChunks('e', null, true, 9)) {
      expect([...chunk]).toEqual([0, 9]);
      break;
    }
    expect(cancelled).toBe(true);
    expect(calls).toEqual([
      ['response_body', args],
      ['response_body (stream)', args],
      ['response_body (stream)', args],
    ]);
    // A failed answer fails the reading.
    bridge.invokeStream = async () => Promise.reject('Not found: response body');
    await expect(collect(adapter.responseBodyChunks('e', null, false))).rejects.toBe(
      'Not found: response body',
    );
  });

  it('reads a stream of bytes in reads of a bounded size, into one buffer, whatever its chunks', async () => {
    const pattern = (n: number, seed: number) => {
      const bytes = new Uint8Array(n);
      for (let i = 0; i < n; i++) bytes[i] = (i * 7 + seed) & 0xff;
      return bytes;
    };
    const cases: { name: string; sent: number[] }[] = [
      { name: 'chunks larger than a read', sent: [STREAM_READ_BYTES * 2 + 5, 3] },
      { name: 'many small chunks', sent: [1, 2, 3, 4, 5, 1000] },
      { name: 'one chunk of exactly a read', sent: [STREAM_READ_BYTES] },
      { name: 'nothing', sent: [] },
    ];
    for (const { name, sent } of cases) {
      const parts = sent.map((n, i) => pattern(n, i));
      const { bridge } = fakeBridge();
      bridge.invokeStream = async () => {
        let next = 0;
        return new ReadableStream({
          type: 'bytes',
          pull(controller) {
            if (next < parts.length) {
              controller.enqueue(parts[next++].slice());
              return;
            }
            controller.close();
            // A read waiting in a buffer of its own is answered "done" by an empty reply.
            controller.byobRequest?.respond(0);
          },
        });
      };
      // Typed arrays throughout: a megabyte pushed byte by byte into plain arrays made this test
      // slow enough to time out on a loaded machine.
      const whole = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
      parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
      const received = new Uint8Array(whole.length + STREAM_READ_BYTES);
      let receivedLength = 0;
      const buffers = new Set<number>();
      let largest = 0;
      for await (const chunk of createDesktopAdapter(bridge).responseBodyChunks('e', null, true)) {
        largest = Math.max(largest, chunk.length);
        buffers.add(chunk.buffer.byteLength);
        received.set(chunk, Math.min(receivedLength, whole.length));
        receivedLength += chunk.length;
      }
      expect(receivedLength, name).toBe(whole.length);
      expect(
        whole.every((byte, i) => byte === received[i]),
        name,
      ).toBe(true);
      expect(largest, name).toBeLessThanOrEqual(STREAM_READ_BYTES);
      // Every read lands in a buffer of the one size: the same memory, handed back each time.
      expect(
        [...buffers].every((size) => size === STREAM_READ_BYTES),
        name,
      ).toBe(true);
    }
  });

  it('stops a stream of bytes when the reading is left early', async () => {
    const { bridge } = fakeBridge();
    let cancelled = false;
    let pulls = 0;
    bridge.invokeStream = async () =>
      new ReadableStream({
        type: 'bytes',
        pull(controller) {
          pulls++;
          controller.enqueue(new Uint8Array(STREAM_READ_BYTES));
        },
        cancel() {
          cancelled = true;
        },
      });
    for await (const chunk of createDesktopAdapter(bridge).responseBodyChunks('e', null, true)) {
      expect(chunk.length).toBe(STREAM_READ_BYTES);
      break;
    }
    expect(cancelled).toBe(true);
    expect(pulls).toBeLessThanOrEqual(2);
  });

  it('asks for a typed path in the serve face and uses native dialogs elsewhere', async () => {
    const asked: [string, unknown][] = [];
    const answers: (string | null)[] = ['/data/export.json', null, '/out/c.json', ''];
    const askPath = async (purpose: 'open' | 'save', opts: unknown) => {
      asked.push([purpose, opts]);
      return answers.shift() ?? null;
    };
    const { bridge } = fakeBridge();
    const serve = createDesktopAdapter({ ...bridge, platform: 'serve' }, { askPath });
    await expect(serve.pickPaths({ title: 'Import' })).resolves.toEqual(['/data/export.json']);
    await expect(serve.pickPaths({ multiple: true })).resolves.toBeNull();
    await expect(serve.pickSavePath({ defaultPath: 'c.json' })).resolves.toBe('/out/c.json');
    await expect(serve.pickSavePath({})).resolves.toBeNull();
    expect(asked.map(([purpose]) => purpose)).toEqual(['open', 'open', 'save', 'save']);

    const gtk = createDesktopAdapter({ ...bridge, platform: 'gtk' }, { askPath });
    await expect(gtk.pickPaths({})).resolves.toEqual(['/only/one.json']);
    expect(asked).toHaveLength(4);
  });

  it('turns a single picked path into a one-element list', async () => {
    const { bridge } = fakeBridge();
    const a = createDesktopAdapter(bridge);
    await expect(a.pickPaths({ multiple: false })).resolves.toEqual(['/only/one.json']);
    bridge.pickPaths = async () => null;
    await expect(a.pickPaths({})).resolves.toBeNull();
  });
});
