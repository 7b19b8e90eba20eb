import type { Adapter } from './adapter';
import {
  EVENT_CLOSE_REQUESTED,
  EVENT_FILE_DROP,
  EVENT_MENU,
  EVENT_UPDATE_STATUS,
  type Bridge,
} from './bridge';
import type { FileDropEvent, PickPathsOptions, PickSavePathOptions, UpdateStatus } from './types';
import { inTurns, jsonStringParts } from '../logic/jsonParts';

/** A single chosen path still comes back as a list, so callers handle one shape. */
export function normalizePicked(picked: string[] | string | null | undefined): string[] | null {
  if (picked === null || picked === undefined) return null;
  return Array.isArray(picked) ? picked : [picked];
}

function asFileDrop(payload: unknown): FileDropEvent {
  const p = (payload ?? {}) as Partial<FileDropEvent>;
  const type = p.type === 'over' || p.type === 'drop' ? p.type : 'leave';
  const paths = type !== 'leave' && Array.isArray(p.paths) ? p.paths.map(String) : [];
  return { type, paths };
}

/** Byte answers arrive as an ArrayBuffer (or, from a test double, already as bytes). */
export function asBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) {
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }
  throw new Error('The back end answered no bytes for a byte result');
}

/** Above this many characters a stored value travels as a Blob written in turns (see Bridge). */
export const LARGE_VALUE_CHARS = 256 * 1024;
// Text gathered before it joins the Blob: each join copies only what it adds.
const BLOB_STEP_CHARS = 128 * 1024;

/**
 * The arguments {key, value} of kv_set as a Blob of their JSON text, escaped in turns. A Blob
 * encodes each string on its own, so no piece may end inside a UTF-16 pair: the escaped pieces
 * never do.
 */
export async function kvSetArgsBlob(key: string, value: string): Promise<Blob> {
  let blob = new Blob([`{"key":${JSON.stringify(key)},"value":`]);
  let pending: string[] = [];
  let pendingChars = 0;
  await inTurns(jsonStringParts(value), (part) => {
    pending.push(part);
    pendingChars += part.length;
    if (pendingChars < BLOB_STEP_CHARS) return;
    blob = new Blob([blob, ...pending]);
    pending = [];
    pendingChars = 0;
  });
  return new Blob([blob, ...pending, '}']);
}

/**
 * Bytes a streamed answer is read in at a time. A stream read without a buffer of its own hands
 * over all the browser holds, megabytes in a fresh buffer each time, and filling that buffer is a
 * task of the page as long as the bytes are many.
 */
export const STREAM_READ_BYTES = 256 * 1024;

/**
 * The chunks of a byte answer: those of its stream as they arrive, or the whole answer at once
 * when the bridge handed it whole. Leaving early cancels the stream, which ends the transfer.
 * A stream of bytes is read into one buffer of `STREAM_READ_BYTES`, used again for every read:
 * a chunk then holds its bytes only until the next one is asked for.
 */
export async function* chunksOf(answer: Promise<unknown>): AsyncGenerator<Uint8Array> {
  const value = await answer;
  if (typeof ReadableStream !== 'undefined' && value instanceof ReadableStream) {
    const stream = value as ReadableStream<Uint8Array>;
    const byob = ownBufferReader(stream);
    const reader = byob ?? stream.getReader();
    try {
      let buffer = new ArrayBuffer(STREAM_READ_BYTES);
      for (;;) {
        if (byob) {
          const { done, value: chunk } = await byob.read(new Uint8Array(buffer));
          if (done || !chunk) return;
          // The read took the buffer over; the chunk's is the same memory, for the next read.
          buffer = chunk.buffer as ArrayBuffer;
          yield chunk;
        } else {
          const { done, value: chunk } = await (
            reader as ReadableStreamDefaultReader<Uint8Array>
          ).read();
          if (done) return;
          yield asBytes(chunk);
        }
      }
    } finally {
      reader.cancel().catch(() => {});
    }
  } else {
    yield asBytes(value);
  }
}

/** A reader into buffers of the page's own, where the stream is one of bytes and allows it. */
function ownBufferReader(stream: ReadableStream<Uint8Array>): ReadableStreamBYOBReader | null {
  try {
    return stream.getReader({ mode: 'byob' });
  } catch {
    // Not a byte stream (or no such readers here): its own chunks then.
    return null;
  }
}

/**
 * How a page without native dialogs (the serve face in a browser) gets a path: it asks the user
 * to type one. Resolves to the trimmed text, or null when dismissed or empty.
 */
export type AskPath = (
  purpose: 'open' | 'save',
  opts: PickPathsOptions | PickSavePathOptions,
) => Promise<string | null>;

export interface DesktopOptions {
  askPath?: AskPath;
}

/** Every operation is one command over the bridge; argument keys are the back end's own. */
export function createDesktopAdapter(bridge: Bridge, options: DesktopOptions = {}): Adapter {
  const typed = bridge.platform === 'serve' ? options.askPath : undefined;
  // The bridge answers `unknown`; each operation below states the shape its command returns.
  const call = (command: string, args?: object): Promise<any> => bridge.invoke(command, args ?? {});

  return {
    isDesktop: true,

    loadWorkspace: () => call('load_workspace'),
    getRequest: (id) => call('get_request', { id }),
    getFolder: (id) => call('get_folder', { id }),
    createCollection: (name, data = null) => call('create_collection', { name, data }),
    saveCollection: (id, name, data) => call('save_collection', { id, name, data }),
    reorderCollections: (ids) => call('reorder_collections', { ids }),
    createRequest: (collectionId, parentId, name, data) =>
      call('create_request', { collectionId, parentId, name, data }),
    createFolder: (collectionId, parentId, name) =>
      call('create_folder', { collectionId, parentId, name }),
    saveRequest: (id, name, data) => call('save_request', { id, name, data }),
    saveFolder: (id, name, data) => call('save_folder', { id, name, data }),
    renameNode: (kind, id, name) => call('rename_node', { kind, id, name }),
    deleteNode: (kind, id) => call('delete_node', { kind, id }),
    moveItem: (id, collectionId, parentId, index) =>
      call('move_item', { id, collectionId, parentId, index }),
    duplicateItem: (id) => call('duplicate_item', { id }),

    createEnvironment: (name, variables = null) => call('create_environment', { name, variables }),
    saveEnvironment: (id, name, variables) => call('save_environment', { id, name, variables }),
    deleteEnvironment: (id) => call('delete_environment', { id }),

    importPaths: (paths) => call('import_paths', { paths }),
    importText: (text) => call('import_text', { text }),
    exportCollection: (id, path) => call('export_collection', { id, path }),
    exportEnvironment: (id, path) => call('export_environment', { id, path }),

    sendRequest: (request, history) => call('send_request', { request, history }),
    cancelRequest: (execId) => call('cancel_request', { execId }),
    responseBody: async (execId, historyId, pretty, limit = null) =>
      asBytes(await call('response_body', { execId, historyId, pretty, limit })),
    responseBodyChunks: (execId, historyId, pretty, limit = null) => {
      const args = { execId, historyId, pretty, limit };
      return chunksOf(
        bridge.invokeStream
          ? bridge.invokeStream('response_body', args)
          : call('response_body', args),
      );
    },
    saveResponseBody: (execId, historyId, path) =>
      call('save_response_body', { execId, historyId, path }),

    historyList: (limit = null, before = null) => call('history_list', { limit, before }),
    historyGet: (id) => call('history_get', { id }),
    historyDelete: (id) => call('history_delete', { id }),
    historyClear: () => call('history_clear'),

    kvGet: (key) => call('kv_get', { key }),
    kvSet: async (key, value) => {
      if (bridge.blobArgs && value.length > LARGE_VALUE_CHARS) {
        await bridge.invoke('kv_set', await kvSetArgsBlob(key, value));
        return;
      }
      return call('kv_set', { key, value });
    },
    kvSetOnLeave: (key, value) => bridge.sendOnLeave?.('kv_set', { key, value }) ?? false,
    kvDelete: (key) => call('kv_delete', { key }),
    kvKeys: (prefix) => call('kv_keys', { prefix }),
    appInfo: () => call('app_info'),
    setLanguage: (lang) => call('set_language', { lang }),

    cookiesList: () => call('cookies_list'),
    cookieSave: (cookie, original = null) => call('cookie_save', { cookie, original }),
    cookieDelete: ({ domain, path, name }) => call('cookie_delete', { domain, path, name }),
    cookiesClear: (domain = null) => call('cookies_clear', { domain }),

    variableUsage: (collectionId) => call('variable_usage', { collectionId }),

    updateStatus: () => call('update_status'),
    updateCheck: () => call('update_check'),
    updateInstall: () => call('update_install'),

    onUpdateStatus: (cb) =>
      bridge.listen(EVENT_UPDATE_STATUS, (payload) => cb(payload as UpdateStatus)),
    onMenu: (cb) => bridge.listen(EVENT_MENU, (payload) => cb(String(payload))),
    onFileDrop: (cb) => bridge.listen(EVENT_FILE_DROP, (payload) => cb(asFileDrop(payload))),
    onCloseRequest: (prepare) => {
      if (!bridge.watchClose) return () => {};
      const off = bridge.listen(EVENT_CLOSE_REQUESTED, () => {
        // The window goes whatever happened: what could not be written is lost either way.
        void Promise.resolve()
          .then(prepare)
          .catch(() => {})
          .finally(() => bridge.closeWindow?.());
      });
      const watch = (on: boolean) => void Promise.resolve(bridge.watchClose?.(on)).catch(() => {});
      watch(true);
      return () => {
        off();
        watch(false);
      };
    },
    pickPaths: async (opts) => {
      if (typed) {
        const path = await typed('open', opts);
        return path ? [path] : null;
      }
      return normalizePicked(await bridge.pickPaths(opts));
    },
    pickSavePath: async (opts) => {
      if (typed) return (await typed('save', opts)) || null;
      return (await bridge.pickSavePath(opts)) ?? null;
    },
    setWindowTheme: async (theme) => {
      await bridge.setWindowTheme(theme);
    },
  };
}
