import { describe, expect, it } from 'vitest';
import { createPreviewAdapter, type PreviewOptions } from './preview';
import { defaultRequest } from '../logic/documents';
import type { OutgoingRequest } from './types';

const instant: PreviewOptions = { delay: async () => {}, random: () => 0.5, storage: null };

const outgoing = (method: string, url: string, execId = `x-${method}-${url}`): OutgoingRequest => ({
  method,
  url,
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
  execId,
});

const historyOf = (url: string) => ({
  itemId: null,
  name: 'Try',
  request: { ...defaultRequest(), url },
});

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe('preview adapter', () => {
  it('seeds globals first, two environments, three collections with the sample, and cookies', async () => {
    const a = createPreviewAdapter(instant);
    const ws = await a.loadWorkspace();
    expect(ws.environments.map((e) => [e.name, e.isGlobal])).toEqual([
      ['Globals', true],
      ['Development', false],
      ['Production', false],
    ]);
    expect(ws.environments[0].variables).toHaveLength(1);
    const sample = ws.collections.find((c) => c.name === 'Quenderby Samples')!;
    expect(ws.collections.length).toBeGreaterThanOrEqual(3);
    const top = ws.items.filter((i) => i.collectionId === sample.id && i.parentId === null);
    expect(top.map((i) => i.name)).toEqual(['Basics', 'Auth', 'Responses']);
    const auth = top[1];
    expect(auth.auth).toMatchObject({ type: 'bearer', bearerToken: '{{token}}' });
    const under = (id: string) => ws.items.filter((i) => i.parentId === id).map((i) => i.name);
    expect(under(top[0].id)).toHaveLength(6);
    expect(under(auth.id)).toEqual([
      'Bearer from folder',
      'Basic auth',
      'API key in header',
      'No auth',
    ]);
    expect(under(top[2].id)).toHaveLength(8);
    const getWithQuery = ws.items.find((i) => i.name === 'Get with query')!;
    const record = await a.getRequest(getWithQuery.id);
    expect(record.data.params).toEqual([
      { key: 'hello', value: 'world', enabled: true },
      { key: 'lang', value: 'en', enabled: true },
    ]);
    expect(await a.cookiesList()).toHaveLength(3);
    expect(await a.appInfo()).toEqual({
      version: '0.1.0',
      dataDir: '(browser preview: data is kept in memory)',
      userAgent: 'Quenderby/0.1.0',
    });
  });

  it.each([
    ['GET', 'https://h.test/image/png', 200, 'image/png', 'image'],
    ['GET', 'https://h.test/html', 200, 'text/html; charset=utf-8', 'html'],
    ['GET', 'https://h.test/status/404', 404, 'application/json', 'json'],
    ['post', 'https://h.test/items', 201, 'application/json', 'json'],
    ['GET', 'https://h.test/items', 200, 'application/json', 'json'],
  ])('answers %s %s with %i %s', async (method, url, status, contentType, bodyKind) => {
    const a = createPreviewAdapter(instant);
    const meta = await a.sendRequest(outgoing(method, url), historyOf(url));
    expect(meta).toMatchObject({
      status,
      contentType,
      bodyKind,
      url,
      historyId: expect.any(Number),
    });
    const body = await a.responseBody(meta.execId, null, false);
    expect(body).toBeInstanceOf(Uint8Array);
    expect(body.byteLength).toBe(meta.bodySize);
    if (url.endsWith('/items')) {
      const echo = JSON.parse(text(body));
      expect(echo).toMatchObject({ method: method.toUpperCase(), url });
      expect(echo.users).toHaveLength(6);
    }
    const [entry] = await a.historyList();
    expect(entry).toMatchObject({ id: meta.historyId, status, method: method.toUpperCase(), url });
    expect(meta.timings.total).toBeGreaterThanOrEqual(140);
    expect(meta.timings.total).toBeLessThanOrEqual(260);
  });

  it('keeps bodies for history and pretty-prints JSON on request', async () => {
    const a = createPreviewAdapter(instant);
    const meta = await a.sendRequest(outgoing('GET', 'https://h.test/status/404'), historyOf('u'));
    const pretty = text(await a.responseBody(null, meta.historyId, true));
    expect(pretty).toContain('\n  "error": "Not found"');
    const detail = await a.historyGet(meta.historyId!);
    expect(detail).toMatchObject({ hasBody: true, response: { status: 404, historyId: null } });
    await expect(a.responseBody('nope', null, false)).rejects.toBe('Not found: response body');
    await expect(a.historyGet(999)).rejects.toBe('Not found: history entry 999');
    // A send without history input leaves no entry.
    await a.sendRequest(outgoing('GET', 'https://h.test/a'), null);
    expect(await a.historyList()).toHaveLength(1);
  });

  it('fails a cancelled send with kind "cancelled" and records nothing', async () => {
    let release = () => {};
    const a = createPreviewAdapter({
      ...instant,
      delay: () => new Promise<void>((resolve) => (release = resolve)),
    });
    const pending = a.sendRequest(outgoing('GET', 'https://h.test/slow', 'e1'), historyOf('u'));
    await Promise.resolve();
    expect(await a.cancelRequest('e1')).toBe(true);
    expect(await a.cancelRequest('other')).toBe(false);
    release();
    await expect(pending).rejects.toMatchObject({
      kind: 'cancelled',
      message: 'Request cancelled',
    });
    expect(await a.historyList()).toEqual([]);
  });

  it('moves and duplicates items with the back end rules', async () => {
    const a = createPreviewAdapter(instant);
    const c = await a.createCollection('Tree');
    const f = await a.createFolder(c.id, null, 'F');
    const g = await a.createFolder(c.id, f.id, 'G');
    const r0 = await a.createRequest(c.id, f.id, 'r0', defaultRequest());
    const r1 = await a.createRequest(c.id, f.id, 'r1', defaultRequest());
    const r = await a.createRequest(c.id, null, 'top', defaultRequest());

    for (const [id, parent, message] of [
      [f.id, f.id, 'A folder cannot be moved into itself'],
      [f.id, g.id, 'A folder cannot be moved into its own subfolder'],
      [r.id, r0.id, 'Items can only be moved into folders'],
    ]) {
      await expect(a.moveItem(id, c.id, parent, 0)).rejects.toBe(message);
    }
    const other = await a.createCollection('Other');
    await expect(a.moveItem(r.id, other.id, f.id, 0)).rejects.toBe(
      'Target folder belongs to another collection',
    );

    const items = await a.moveItem(r.id, c.id, f.id, 0);
    const sortOf = (id: string) => items.find((i) => i.id === id)!.sort;
    expect([sortOf(r.id), sortOf(g.id), sortOf(r0.id), sortOf(r1.id)]).toEqual([0, 1, 2, 3]);

    const moved = await a.moveItem(f.id, other.id, null, 99);
    expect(
      moved
        .filter((i) => i.collectionId === other.id)
        .map((i) => i.name)
        .sort(),
    ).toEqual(['F', 'G', 'r0', 'r1', 'top'].sort());

    const dup = await a.duplicateItem(f.id);
    const copy = dup.items.find((i) => i.id === dup.id)!;
    expect(copy).toMatchObject({ name: 'F Copy', parentId: null, collectionId: other.id });
    expect(dup.items.filter((i) => i.parentId === copy.id)).toHaveLength(4);

    await a.deleteNode('collection', other.id);
    const after = await a.loadWorkspace();
    expect(after.items.some((i) => i.collectionId === other.id)).toBe(false);
  });

  it('counts variable uses per name and per document', async () => {
    const a = createPreviewAdapter(instant);
    const c = await a.createCollection('Vars');
    await a.createRequest(c.id, null, 'r', {
      ...defaultRequest(),
      url: '{{host}}/{{host}}/{{host}}',
      headers: [
        { key: 'X', value: '{{hidden}}', enabled: false },
        { key: 'Y', value: '{{other}}', enabled: true },
      ],
    });
    const folder = await a.createFolder(c.id, null, 'F');
    const data = (await a.getFolder(folder.id)).data;
    await a.saveFolder(folder.id, 'F', {
      ...data,
      auth: { ...data.auth, type: 'bearer', bearerToken: '{{host}}' },
    });
    expect(await a.variableUsage(c.id)).toEqual([
      { name: 'host', count: 4, items: 2 },
      { name: 'other', count: 1, items: 1 },
    ]);
  });

  it('reports updates as disabled unless qd-mock-update is set', async () => {
    expect(await createPreviewAdapter(instant).updateStatus()).toEqual({ state: 'disabled' });
    const storage = { getItem: (k: string) => (k === 'qd-mock-update' ? '1' : null) };
    expect(await createPreviewAdapter({ ...instant, storage }).updateStatus()).toMatchObject({
      state: 'ready',
      version: '0.2.0',
    });
  });
});
