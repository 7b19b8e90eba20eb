import { describe, expect, it } from 'vitest';
import { authChainFor, inheritedAuth } from './authChain';
import { authLabel } from './authLabels';
import {
  defaultAuth,
  defaultBody,
  defaultCollection,
  defaultFolder,
  defaultRequest,
  normalizeRequest,
  row,
} from './documents';
import { parseSetCookie, responseCookies } from './setCookie';
import type { CollectionRecord, ItemSummary } from './types';

describe('document constructors', () => {
  it('builds the defaults', () => {
    expect(defaultAuth()).toEqual({
      type: 'inherit',
      bearerToken: '',
      basicUsername: '',
      basicPassword: '',
      apikeyKey: '',
      apikeyValue: '',
      apikeyIn: 'header',
    });
    expect(defaultFolder().auth.type).toBe('inherit');
    expect(defaultCollection()).toMatchObject({ auth: { type: 'none' }, variables: [] });
    expect(row('k', 'v')).toEqual({ key: 'k', value: 'v', enabled: true });
    expect(defaultRequest({ method: 'POST' })).toMatchObject({
      method: 'POST',
      settings: {},
      examples: 0,
    });
    // Every call gives a fresh object; editing one must not change the next.
    const a = defaultRequest();
    a.headers.push(row('x', 'y'));
    a.body.urlencoded.push(row('x', 'y'));
    expect(defaultRequest().headers).toEqual([]);
    expect(defaultBody().urlencoded).toEqual([]);
  });

  it.each([undefined, null, 'text', 42, []])('normalises %j to the default request', (doc) => {
    expect(normalizeRequest(doc)).toEqual(defaultRequest());
  });

  it('merges a partial document with the defaults', () => {
    const settings = { followRedirects: false };
    const doc = {
      method: 'PUT',
      body: { mode: 'raw', raw: 'x' },
      auth: { type: 'bearer', bearerToken: 't' },
      scripts: { test: 'pm.test()' },
      settings,
      headers: null,
      extra: 1,
    };
    const r = normalizeRequest(doc);
    expect(r.method).toBe('PUT');
    expect(r.url).toBe('');
    expect(r.body).toEqual({ ...defaultBody(), mode: 'raw', raw: 'x' });
    expect(r.auth).toEqual({ ...defaultAuth(), type: 'bearer', bearerToken: 't' });
    expect(r.scripts).toEqual({ prerequest: '', test: 'pm.test()' });
    expect(r.settings).toEqual({ followRedirects: false });
    expect(r.settings).not.toBe(settings);
    expect(r.headers).toEqual([]);
    expect(r.params).toEqual([]);
    expect((r as unknown as Record<string, unknown>).extra).toBe(1);
  });
});

describe('auth chain', () => {
  const folder = (id: string, parentId: string | null, type: string | null): ItemSummary => ({
    id,
    collectionId: 'c',
    parentId,
    kind: 'folder',
    name: `Folder ${id}`,
    sort: 0,
    method: null,
    url: null,
    auth: type ? defaultAuth(type) : null,
  });
  const items: Record<string, ItemSummary> = {
    top: folder('top', null, 'bearer'),
    mid: folder('mid', 'top', 'inherit'),
    low: folder('low', 'mid', null),
  };
  const collections: Record<string, CollectionRecord> = {
    c: { id: 'c', name: 'Shop', sort: 0, data: defaultCollection() },
  };

  it('lists folders nearest first, then the collection', () => {
    const chain = authChainFor('c', 'low', items, collections);
    expect(chain.map((e) => [e.kind, e.name])).toEqual([
      ['folder', 'Folder low'],
      ['folder', 'Folder mid'],
      ['folder', 'Folder top'],
      ['collection', 'Shop'],
    ]);
    expect(inheritedAuth(chain)?.name).toBe('Folder top');
    expect(authChainFor(null, null, items, collections)).toEqual([]);
  });

  it('stops on a parent loop', () => {
    const loop = { a: folder('a', 'b', 'inherit'), b: folder('b', 'a', 'inherit') };
    expect(authChainFor('c', 'a', loop, collections)).toHaveLength(3);
  });

  it.each([
    [{ type: 'bearer' }, 'Bearer token'],
    [{ type: 'unsupported', postmanType: 'awsv4' }, 'AWS Signature'],
    [{ type: 'unsupported', postmanType: 'custom' }, 'custom'],
    [{ type: 'unsupported' }, 'Unsupported'],
    [{ type: 'unsupported', postmanType: 'toString' }, 'toString'],
    [{ type: 'custom' }, 'custom'],
  ])('labels %j as %s', (auth, label) => {
    expect(authLabel(auth)).toBe(label);
  });
});

describe('Set-Cookie values', () => {
  const now = 1_700_000_000;

  it('reads every attribute', () => {
    expect(
      parseSetCookie(
        ' sid = a=b ; Domain=..Example.Test; Path=/app; Secure; HttpOnly; SameSite=Lax; Expires=Wed, 21 Oct 2015 07:28:00 GMT',
        now,
      ),
    ).toEqual({
      name: 'sid',
      value: 'a=b',
      domain: 'example.test',
      path: '/app',
      expires: 1445412480,
      secure: true,
      httpOnly: true,
      sameSite: 'Lax',
    });
  });

  it.each([
    ['a=1; Max-Age=0', 0],
    ['a=1; Max-Age=-5; Expires=Wed, 21 Oct 2037 07:28:00 GMT', 0],
    ['a=1; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT', now + 60],
    ['a=1; Max-Age=6x', null],
    ['a=1; Expires=soon', null],
    ['a=1', null],
  ])('%s expires at %s', (header, expires) => {
    expect(parseSetCookie(header, now)?.expires).toBe(expires);
  });

  it('handles odd first pieces and attributes', () => {
    expect(parseSetCookie('lonely', now)).toMatchObject({ name: '', value: 'lonely' });
    expect(parseSetCookie(' = ; Path=/x', now)).toBeNull();
    expect(parseSetCookie('a=1; Path=relative; Domain=; SameSite', now)).toMatchObject({
      path: '',
      domain: '',
      sameSite: null,
    });
  });

  it('takes only Set-Cookie headers, in any case', () => {
    const cookies = responseCookies(
      [
        ['Content-Type', 'text/plain'],
        ['set-cookie', 'a=1'],
        ['SET-COOKIE', '='],
        ['Set-Cookie', 'b=2; Secure'],
      ],
      now,
    );
    expect(cookies.map((c) => c.name)).toEqual(['a', 'b']);
  });
});
