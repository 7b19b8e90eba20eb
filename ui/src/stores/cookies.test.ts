import { describe, expect, it } from 'vitest';
import { createCookieStore } from './cookies';

describe('cookie store', () => {
  it('reloads the list after each change and answers the stored cookie', async () => {
    const jar = [
      {
        domain: 'a.test',
        includeSubdomains: false,
        path: '/',
        secure: false,
        expires: 0,
        name: 'n',
        value: 'v',
        httpOnly: false,
      },
    ];
    const calls: string[] = [];
    const store = createCookieStore(() => ({
      cookiesList: async () => (calls.push('list'), [...jar]),
      cookieSave: async (c) => (calls.push('save'), jar.push(c), c),
      cookieDelete: async () => void calls.push('delete'),
      cookiesClear: async () => void calls.push('clear'),
    }));
    const saved = await store.getState().save({ ...jar[0], name: 'm' }, null);
    expect(saved.name).toBe('m');
    expect(store.getState().cookies.map((c) => c.name)).toEqual(['n', 'm']);
    await store.getState().remove({ domain: 'a.test', path: '/', name: 'n' });
    await store.getState().clear(null);
    expect(calls).toEqual(['save', 'list', 'delete', 'list', 'clear', 'list']);
  });
});
