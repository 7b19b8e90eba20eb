import type { Adapter } from './adapter';
import { defaultCollection, defaultFolder, defaultRequest } from '../logic/documents';
import { uuid as newId } from '../logic/uuid';
import { referenceNames } from '../logic/references';
import {
  demoCollections,
  demoCookies,
  demoEnvironments,
  demoGlobals,
  demoHtml,
  demoImported,
  demoPngBase64,
  demoUsers,
  type SeedCollection,
  type SeedNode,
} from './previewData';
import type {
  CollectionData,
  CollectionRecord,
  Cookie,
  CookieKey,
  EnvironmentRecord,
  FolderData,
  HistoryDetail,
  HistoryEntry,
  HttpError,
  OutgoingRequest,
  ImportReport,
  ItemKind,
  ItemSummary,
  LogLine,
  RequestData,
  ResponseMeta,
  Timings,
  UpdateStatus,
} from './types';

// The browser preview: the same operations as the desktop adapter, answered from memory so the
// page can be developed and shown in an ordinary browser. It mimics the back end's answers and
// error texts closely enough for the views to behave as they would on the desktop.

export interface PreviewOptions {
  /** Resolves after `ms`; tests replace it to run without real time. */
  delay?: (ms: number) => Promise<void>;
  /** In [0, 1); chooses the synthetic transfer time. */
  random?: () => number;
  /** Browser storage for `qd-mock-update`; null when there is none. */
  storage?: Pick<Storage, 'getItem'> | null;
  /** Milliseconds since the epoch. */
  now?: () => number;
}

interface ItemRow {
  id: string;
  collectionId: string;
  parentId: string | null;
  kind: ItemKind;
  name: string;
  sort: number;
  created: number;
  data: RequestData | FolderData;
}

interface CollectionRow extends CollectionRecord {
  created: number;
}

interface EnvironmentRow extends EnvironmentRecord {
  created: number;
}

interface HistoryRow {
  entry: HistoryEntry;
  request: RequestData;
  response: ResponseMeta | null;
  body: Uint8Array | null;
}

const HISTORY_KEEP = 1000;
const HISTORY_BODY_LIMIT = 2 * 1024 * 1024;
const BODY_STORE_KEEP = 40;

const clone = <T>(value: T): T => structuredClone(value);

const realDelay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function defaultStorage(): Pick<Storage, 'getItem'> | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function bySortThenCreated<T extends { sort: number; created: number }>(a: T, b: T): number {
  return a.sort - b.sort || a.created - b.created;
}

const encoder = new TextEncoder();

function base64Bytes(b64: string): Uint8Array {
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

/** A copy, so a caller's changes never reach the kept body. */
function copyBytes(bytes: Uint8Array): Uint8Array {
  return bytes.slice();
}

interface Synthetic {
  status: number;
  statusText: string;
  contentType: string;
  bodyKind: ResponseMeta['bodyKind'];
  body: Uint8Array;
}

/** The made-up answer for a URL, chosen by the same few patterns the demo data uses. */
export function syntheticResponse(method: string, url: string): Synthetic {
  if (url.includes('image/png')) {
    return {
      status: 200,
      statusText: 'OK',
      contentType: 'image/png',
      bodyKind: 'image',
      body: base64Bytes(demoPngBase64),
    };
  }
  if (url.includes('/html')) {
    return {
      status: 200,
      statusText: 'OK',
      contentType: 'text/html; charset=utf-8',
      bodyKind: 'html',
      body: encoder.encode(demoHtml),
    };
  }
  if (url.includes('status/404')) {
    return {
      status: 404,
      statusText: 'Not Found',
      contentType: 'application/json',
      bodyKind: 'json',
      body: encoder.encode(JSON.stringify({ error: 'Not found', status: 404, url })),
    };
  }
  const created = method === 'POST';
  return {
    status: created ? 201 : 200,
    statusText: created ? 'Created' : 'OK',
    contentType: 'application/json',
    bodyKind: 'json',
    body: encoder.encode(
      JSON.stringify({ method, url, page: 1, perPage: demoUsers.length, users: demoUsers }),
    ),
  };
}

function syntheticTimings(total: number): Timings {
  const part = (share: number) => Math.round(total * share * 100) / 100;
  return {
    dns: part(0.08),
    tcp: part(0.12),
    tls: part(0.2),
    wait: part(0.45),
    download: part(0.15),
    redirect: 0,
    total,
  };
}

function pathOf(url: string): string {
  const m = /^[a-z][a-z0-9+.-]*:\/\/[^/?#]*/i.exec(url);
  const rest = m ? url.slice(m[0].length) : url;
  return rest.startsWith('/') ? rest : '/' + rest;
}

function hostOf(url: string): string {
  const m = /^[a-z][a-z0-9+.-]*:\/\/([^/?#]*)/i.exec(url);
  return m ? m[1] : 'localhost';
}

export function createPreviewAdapter(options: PreviewOptions = {}): Adapter {
  const delay = options.delay ?? realDelay;
  const random = options.random ?? Math.random;
  const storage = options.storage === undefined ? defaultStorage() : options.storage;
  const now = options.now ?? Date.now;

  // A strictly increasing creation stamp keeps "created_at" ties impossible.
  let tick = 0;
  const created = () => ++tick;

  const collections: CollectionRow[] = [];
  const items: ItemRow[] = [];
  const environments: EnvironmentRow[] = [];
  const kv = new Map<string, string>();
  const history: HistoryRow[] = [];
  let historySeq = 0;
  const bodies: { execId: string; body: Uint8Array }[] = [];
  let cookies: Cookie[] = clone(demoCookies);
  const inFlight = new Map<string, () => void>();

  const summary = (row: ItemRow): ItemSummary => {
    const isRequest = row.kind === 'request';
    const data = row.data as Partial<RequestData & FolderData>;
    return {
      id: row.id,
      collectionId: row.collectionId,
      parentId: row.parentId,
      kind: row.kind,
      name: row.name,
      sort: row.sort,
      method: isRequest ? (data.method ?? 'GET') : null,
      url: isRequest ? (data.url ?? '') : null,
      auth: isRequest ? null : data.auth ? clone(data.auth) : null,
    };
  };

  const allSummaries = (): ItemSummary[] => [...items].sort(bySortThenCreated).map(summary);

  const collectionRecord = (row: CollectionRow): CollectionRecord => ({
    id: row.id,
    name: row.name,
    sort: row.sort,
    data: clone(row.data),
  });

  const environmentRecord = (row: EnvironmentRow): EnvironmentRecord => ({
    id: row.id,
    name: row.name,
    isGlobal: row.isGlobal,
    sort: row.sort,
    variables: clone(row.variables),
  });

  const siblings = (collectionId: string, parentId: string | null) =>
    items.filter((r) => r.collectionId === collectionId && r.parentId === parentId);

  const nextSort = (rows: { sort: number }[]) =>
    rows.reduce((max, r) => Math.max(max, r.sort), -1) + 1;

  const findItem = (id: string, kind?: ItemKind): ItemRow => {
    const row = items.find((r) => r.id === id && (!kind || r.kind === kind));
    if (!row) throw `Not found: ${kind ?? 'item'} ${id}`;
    return row;
  };

  const findCollection = (id: string): CollectionRow => {
    const row = collections.find((c) => c.id === id);
    if (!row) throw `Not found: collection ${id}`;
    return row;
  };

  const insertItem = (
    collectionId: string,
    parentId: string | null,
    kind: ItemKind,
    name: string,
    data: RequestData | FolderData,
  ): ItemRow => {
    if (!collections.some((c) => c.id === collectionId)) {
      throw 'Database error: FOREIGN KEY constraint failed';
    }
    if (parentId !== null && !items.some((r) => r.id === parentId)) {
      throw 'Database error: FOREIGN KEY constraint failed';
    }
    const row: ItemRow = {
      id: newId(),
      collectionId,
      parentId,
      kind,
      name,
      sort: nextSort(siblings(collectionId, parentId)),
      created: created(),
      data: clone(data),
    };
    items.push(row);
    return row;
  };

  const insertCollection = (name: string, data: CollectionData): CollectionRow => {
    const row: CollectionRow = {
      id: newId(),
      name,
      sort: nextSort(collections),
      data: clone(data),
      created: created(),
    };
    collections.push(row);
    return row;
  };

  const descendants = (id: string): ItemRow[] => {
    const out: ItemRow[] = [];
    const walk = (parent: string) => {
      for (const r of items) {
        if (r.parentId === parent) {
          out.push(r);
          walk(r.id);
        }
      }
    };
    walk(id);
    return out;
  };

  const removeItems = (doomed: Set<string>) => {
    for (let i = items.length - 1; i >= 0; i--) if (doomed.has(items[i].id)) items.splice(i, 1);
  };

  const seedNodes = (collectionId: string, parentId: string | null, nodes: SeedNode[]) => {
    for (const node of nodes) {
      const row = insertItem(collectionId, parentId, node.kind, node.name, node.data);
      if (node.kind === 'folder') seedNodes(collectionId, row.id, node.children);
    }
  };

  const seedCollection = (seed: SeedCollection): CollectionRow => {
    const row = insertCollection(seed.name, seed.data);
    seedNodes(row.id, null, seed.children);
    return row;
  };

  // --- seed ---
  environments.push({
    id: 'globals',
    name: 'Globals',
    isGlobal: true,
    sort: -1,
    variables: clone(demoGlobals),
    created: created(),
  });
  for (const env of demoEnvironments) {
    environments.push({
      id: newId(),
      name: env.name,
      isGlobal: false,
      sort: nextSort(environments),
      variables: clone(env.variables),
      created: created(),
    });
  }
  for (const seed of demoCollections) seedCollection(seed);

  const keepBody = (execId: string, body: Uint8Array) => {
    bodies.push({ execId, body });
    while (bodies.length > BODY_STORE_KEEP) bodies.shift();
  };

  const recordHistory = (
    req: OutgoingRequest,
    method: string,
    input: { itemId: string | null; name: string | null; request: RequestData },
    result: { response: ResponseMeta; body: Uint8Array } | { error: HttpError },
  ): number => {
    const id = ++historySeq;
    const ok = 'response' in result;
    history.push({
      entry: {
        id,
        createdAt: now(),
        itemId: input.itemId,
        name: input.name,
        method,
        url: req.url,
        status: ok ? result.response.status : null,
        durationMs: ok ? result.response.timings.total : (result.error.timings?.total ?? null),
        size: ok ? result.response.bodySize : null,
        error: ok ? null : result.error.message,
      },
      request: clone(input.request),
      response: ok ? clone(result.response) : null,
      body: ok && result.body.length <= HISTORY_BODY_LIMIT ? result.body : null,
    });
    while (history.length > HISTORY_KEEP) history.shift();
    return id;
  };

  const updateStatusValue = (): UpdateStatus => {
    let mock: string | null = null;
    try {
      mock = storage?.getItem('qd-mock-update') ?? null;
    } catch {
      mock = null;
    }
    return mock
      ? { state: 'ready', version: '0.2.0', notes: 'Made-up release notes of the browser preview.' }
      : { state: 'disabled' };
  };

  // Every operation answers asynchronously, like the real channel, and rejects with a string.
  const op =
    <A extends unknown[], R>(fn: (...args: A) => R) =>
    async (...args: A): Promise<R> =>
      fn(...args);

  const adapter: Adapter = {
    isDesktop: false,

    loadWorkspace: op(() => ({
      collections: [...collections].sort(bySortThenCreated).map(collectionRecord),
      items: allSummaries(),
      environments: [...environments]
        .sort((a, b) => Number(b.isGlobal) - Number(a.isGlobal) || bySortThenCreated(a, b))
        .map(environmentRecord),
    })),

    getRequest: op((id: string) => {
      const row = findItem(id, 'request');
      return {
        id: row.id,
        collectionId: row.collectionId,
        parentId: row.parentId,
        name: row.name,
        data: clone(row.data as RequestData),
      };
    }),

    getFolder: op((id: string) => {
      const row = findItem(id, 'folder');
      return {
        id: row.id,
        collectionId: row.collectionId,
        parentId: row.parentId,
        name: row.name,
        data: clone(row.data as FolderData),
      };
    }),

    createCollection: op((name: string, data?: CollectionData | null) =>
      collectionRecord(insertCollection(name, data ?? defaultCollection())),
    ),

    saveCollection: op((id: string, name: string, data: CollectionData) => {
      const row = findCollection(id);
      row.name = name;
      row.data = clone(data);
      return collectionRecord(row);
    }),

    reorderCollections: op((ids: string[]) => {
      ids.forEach((id, index) => {
        const row = collections.find((c) => c.id === id);
        if (row) row.sort = index;
      });
    }),

    createRequest: op(
      (collectionId: string, parentId: string | null, name: string, data: RequestData) =>
        summary(insertItem(collectionId, parentId, 'request', name, data)),
    ),

    createFolder: op((collectionId: string, parentId: string | null, name: string) =>
      summary(insertItem(collectionId, parentId, 'folder', name, defaultFolder())),
    ),

    saveRequest: op((id: string, name: string, data: RequestData) => {
      const row = findItem(id, 'request');
      row.name = name;
      row.data = clone(data);
      return summary(row);
    }),

    saveFolder: op((id: string, name: string, data: FolderData) => {
      const row = findItem(id, 'folder');
      row.name = name;
      row.data = clone(data);
      return summary(row);
    }),

    renameNode: op((kind: string, id: string, name: string) => {
      const row =
        kind === 'collection'
          ? collections.find((c) => c.id === id)
          : items.find((r) => r.id === id);
      if (row) row.name = name;
    }),

    deleteNode: op((kind: string, id: string) => {
      if (kind === 'collection') {
        const index = collections.findIndex((c) => c.id === id);
        if (index < 0) return;
        collections.splice(index, 1);
        removeItems(new Set(items.filter((r) => r.collectionId === id).map((r) => r.id)));
        return;
      }
      if (!items.some((r) => r.id === id)) return;
      removeItems(new Set([id, ...descendants(id).map((r) => r.id)]));
    }),

    moveItem: op((id: string, collectionId: string, parentId: string | null, index: number) => {
      const row = findItem(id);
      findCollection(collectionId);
      if (parentId !== null) {
        if (parentId === id) throw 'A folder cannot be moved into itself';
        const parent = findItem(parentId);
        if (parent.kind !== 'folder') throw 'Items can only be moved into folders';
        if (parent.collectionId !== collectionId)
          throw 'Target folder belongs to another collection';
        for (let up = parent.parentId; up !== null;) {
          if (up === id) throw 'A folder cannot be moved into its own subfolder';
          up = items.find((r) => r.id === up)?.parentId ?? null;
        }
      }
      if (row.collectionId !== collectionId) {
        row.collectionId = collectionId;
        for (const d of descendants(id)) d.collectionId = collectionId;
      }
      row.parentId = parentId;
      const order = siblings(collectionId, parentId)
        .filter((r) => r.id !== id)
        .sort(bySortThenCreated);
      order.splice(Math.min(index, order.length), 0, row);
      order.forEach((r, position) => (r.sort = position));
      return allSummaries();
    }),

    duplicateItem: op((id: string) => {
      const source = findItem(id);
      for (const r of siblings(source.collectionId, source.parentId)) {
        if (r.sort > source.sort) r.sort += 1;
      }
      const copyRow = (from: ItemRow, parentId: string | null, name: string, sort: number) => {
        const row: ItemRow = { ...from, id: newId(), parentId, name, sort, created: created() };
        row.data = clone(from.data);
        items.push(row);
        const children = items.filter((r) => r.parentId === from.id).sort(bySortThenCreated);
        for (const child of children) copyRow(child, row.id, child.name, child.sort);
        return row;
      };
      const copy = copyRow(source, source.parentId, `${source.name} Copy`, source.sort + 1);
      return { id: copy.id, items: allSummaries() };
    }),

    createEnvironment: op((name: string, variables?: EnvironmentRecord['variables'] | null) => {
      const row: EnvironmentRow = {
        id: newId(),
        name,
        isGlobal: false,
        sort: nextSort(environments),
        variables: clone(variables ?? []),
        created: created(),
      };
      environments.push(row);
      return environmentRecord(row);
    }),

    saveEnvironment: op((id: string, name: string, variables: EnvironmentRecord['variables']) => {
      const row = environments.find((e) => e.id === id);
      if (!row) throw `Not found: environment ${id}`;
      row.name = name;
      row.variables = clone(variables);
      return environmentRecord(row);
    }),

    deleteEnvironment: op((id: string) => {
      const index = environments.findIndex((e) => e.id === id && !e.isGlobal);
      if (index >= 0) environments.splice(index, 1);
    }),

    importPaths: async () => {
      await delay(400);
      return importDemo();
    },
    importText: async () => {
      await delay(400);
      return importDemo();
    },
    exportCollection: op((id: string) => {
      findCollection(id);
    }),
    exportEnvironment: op((id: string) => {
      if (!environments.some((e) => e.id === id)) throw `Not found: environment ${id}`;
    }),

    sendRequest: async (req, input) => {
      const method = req.method.trim().toUpperCase() || 'GET';
      const total = 140 + Math.floor(random() * 121);
      let cancelled = false;
      inFlight.set(req.execId, () => (cancelled = true));
      try {
        await delay(total);
      } finally {
        inFlight.delete(req.execId);
      }
      if (cancelled) {
        const error: HttpError = {
          kind: 'cancelled',
          message: 'Request cancelled',
          timings: null,
          log: [],
          historyId: null,
        };
        throw error;
      }
      const answer = syntheticResponse(method, req.url);
      const headers: [string, string][] = [
        ['Content-Type', answer.contentType],
        ['Content-Length', String(answer.body.length)],
        ['Server', 'quenderby-preview'],
      ];
      const log: LogLine[] = [
        { kind: 'info', text: `Preview: no network, answering ${hostOf(req.url)} locally` },
        { kind: 'out', text: `${method} ${pathOf(req.url)} HTTP/1.1` },
        ...(req.headers ?? []).map((h): LogLine => ({ kind: 'out', text: `${h.key}: ${h.value}` })),
        { kind: 'in', text: `HTTP/1.1 ${answer.status} ${answer.statusText}` },
        ...headers.map(([k, v]): LogLine => ({ kind: 'in', text: `${k}: ${v}` })),
      ];
      const response: ResponseMeta = {
        execId: req.execId,
        status: answer.status,
        statusText: answer.statusText,
        httpVersion: '1.1',
        headers,
        url: req.url,
        remoteAddress: '127.0.0.1:443',
        timings: syntheticTimings(total),
        bodySize: answer.body.length,
        headersSize: headers.reduce((n, [k, v]) => n + k.length + v.length + 4, 0) + 19,
        contentType: answer.contentType,
        bodyKind: answer.bodyKind,
        charset: answer.contentType.includes('charset=utf-8') ? 'utf-8' : null,
        redirects: 0,
        log,
        logTruncated: false,
        historyId: null,
        jar: req.options?.cookies === false ? null : { saved: 0, removed: 0 },
      };
      keepBody(req.execId, answer.body);
      if (input) {
        response.historyId = recordHistory(req, method, input, {
          response: { ...response, historyId: null },
          body: answer.body,
        });
      }
      return response;
    },

    cancelRequest: op((execId: string) => {
      const cancel = inFlight.get(execId);
      if (!cancel) return false;
      cancel();
      return true;
    }),

    responseBody: op(
      (execId: string | null, historyId: number | null, pretty: boolean, limit?: number | null) => {
        const cut = (bytes: Uint8Array) =>
          copyBytes(limit != null && bytes.length > limit ? bytes.subarray(0, limit) : bytes);
        let body: Uint8Array | null = null;
        let kind: string | undefined;
        if (execId !== null) body = bodies.find((b) => b.execId === execId)?.body ?? null;
        if (body === null && historyId !== null) {
          const row = history.find((h) => h.entry.id === historyId);
          body = row?.body ?? null;
          kind = row?.response?.bodyKind;
        }
        if (body === null) throw 'Not found: response body';
        if (pretty && kind !== 'image') {
          try {
            const text = new TextDecoder().decode(body);
            return cut(encoder.encode(JSON.stringify(JSON.parse(text), null, 2)));
          } catch {
            // Not JSON: the back end also hands such a body back unchanged.
          }
        }
        return cut(body);
      },
    ),

    // The preview holds its bodies whole: they come as one chunk.
    async *responseBodyChunks(execId, historyId, pretty, limit = null) {
      yield await adapter.responseBody(execId, historyId, pretty, limit);
    },

    saveResponseBody: op((execId: string | null, historyId: number | null) => {
      const known =
        (execId !== null && bodies.some((b) => b.execId === execId)) ||
        (historyId !== null && history.some((h) => h.entry.id === historyId && h.body));
      if (!known) throw 'Not found: response body';
    }),

    historyList: op((limit?: number | null, before?: number | null) => {
      const effective = limit == null ? 200 : Math.min(1000, Math.max(1, limit));
      return history
        .filter((h) => before == null || h.entry.id < before)
        .sort((a, b) => b.entry.id - a.entry.id)
        .slice(0, effective)
        .map((h) => ({ ...h.entry }));
    }),

    historyGet: op((id: number): HistoryDetail => {
      const row = history.find((h) => h.entry.id === id);
      if (!row) throw `Not found: history entry ${id}`;
      return {
        entry: { ...row.entry },
        request: clone(row.request),
        response: clone(row.response),
        hasBody: row.body !== null,
      };
    }),

    historyDelete: op((id: number) => {
      const index = history.findIndex((h) => h.entry.id === id);
      if (index >= 0) history.splice(index, 1);
    }),

    historyClear: op(() => {
      history.length = 0;
    }),

    kvGet: op((key: string) => kv.get(key) ?? null),
    kvSet: op((key: string, value: string) => {
      kv.set(key, value);
    }),
    kvDelete: op((key: string) => {
      kv.delete(key);
    }),
    kvKeys: op((prefix: string) => [...kv.keys()].filter((k) => k.startsWith(prefix)).sort()),

    appInfo: op(() => ({
      version: '0.1.0',
      dataDir: '(browser preview: data is kept in memory)',
      userAgent: 'Quenderby/0.1.0',
    })),

    setLanguage: op(() => undefined),

    cookiesList: op(() => clone(cookies)),

    cookieSave: op((cookie: Cookie, original?: CookieKey | null) => {
      if (!cookie.domain || !cookie.name) throw 'A cookie needs a domain and a name';
      const same = (c: CookieKey, k: CookieKey) =>
        c.domain === k.domain && c.path === k.path && c.name === k.name;
      if (original) cookies = cookies.filter((c) => !same(c, original));
      cookies = cookies.filter((c) => !same(c, cookie));
      cookies.push(clone(cookie));
      return clone(cookie);
    }),

    cookieDelete: op((key: CookieKey) => {
      cookies = cookies.filter(
        (c) => !(c.domain === key.domain && c.path === key.path && c.name === key.name),
      );
    }),

    cookiesClear: op((domain?: string | null) => {
      cookies = domain == null ? [] : cookies.filter((c) => c.domain !== domain);
    }),

    variableUsage: op((collectionId: string) => {
      const collection = findCollection(collectionId);
      const counts = new Map<string, { count: number; items: number }>();
      const scan = (texts: string[]) => {
        const seen = new Set<string>();
        for (const text of texts) {
          for (const name of referenceNames(text)) {
            const entry = counts.get(name) ?? { count: 0, items: 0 };
            entry.count += 1;
            if (!seen.has(name)) {
              entry.items += 1;
              seen.add(name);
            }
            counts.set(name, entry);
          }
        }
      };
      scan(collectionTexts(collection.data));
      for (const row of items) if (row.collectionId === collectionId) scan(itemTexts(row));
      return [...counts]
        .map(([name, c]) => ({ name, count: c.count, items: c.items }))
        .sort((a, b) => b.items - a.items || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    }),

    updateStatus: op(updateStatusValue),
    updateCheck: async () => {
      await delay(300);
      return updateStatusValue();
    },
    updateInstall: op(() => undefined),

    onUpdateStatus: () => () => {},
    onMenu: () => () => {},
    onFileDrop: () => () => {},
    onCloseRequest: () => () => {},
    pickPaths: op(() => null),
    pickSavePath: op(() => null),
    setWindowTheme: op(() => undefined),
  };

  function importDemo(): ImportReport {
    const row = seedCollection(demoImported);
    const requests = items.filter((r) => r.collectionId === row.id && r.kind === 'request');
    const folders = items.filter((r) => r.collectionId === row.id && r.kind === 'folder');
    return {
      collections: [
        {
          id: row.id,
          name: row.name,
          schema: '2.1',
          folders: folders.length,
          requests: requests.length,
          variables: row.data.variables.length,
          source: 'demo.postman_collection.json',
          duplicate: false,
        },
      ],
      environments: [],
      skipped: [{ source: 'notes.txt', reason: 'Not a JSON or ZIP file' }],
      unsupported: [
        {
          feature: 'Tests',
          count: 1,
          note: 'Kept with the request. Quenderby does not run scripts yet.',
          examples: [`${row.name} › Ping`],
        },
      ],
      warnings: [],
      warningsTruncated: 0,
      documents: 1,
    };
  }

  return adapter;
}

function enabledRows(rows: { key: string; value: string; enabled: boolean }[] | undefined) {
  return (rows ?? []).filter((r) => r.enabled !== false).flatMap((r) => [r.key, r.value]);
}

function authTexts(auth: RequestData['auth'] | undefined): string[] {
  if (!auth) return [];
  switch (auth.type) {
    case 'bearer':
      return [auth.bearerToken];
    case 'basic':
      return [auth.basicUsername, auth.basicPassword];
    case 'apikey':
      return [auth.apikeyKey, auth.apikeyValue];
    default:
      return [];
  }
}

function collectionTexts(data: CollectionData): string[] {
  return [...authTexts(data.auth), ...(data.variables ?? []).map((v) => v.value)];
}

function itemTexts(row: ItemRow): string[] {
  if (row.kind === 'folder') return authTexts((row.data as FolderData).auth);
  const d = { ...defaultRequest(), ...(row.data as RequestData) };
  return [
    d.url,
    ...enabledRows(d.headers),
    ...enabledRows(d.pathVariables),
    d.body.raw,
    ...enabledRows(d.body.urlencoded),
    ...authTexts(d.auth),
  ];
}
