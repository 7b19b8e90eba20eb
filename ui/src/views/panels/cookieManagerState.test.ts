import { describe, expect, it } from 'vitest';
import { uiStore } from '../../stores/ui';
import { cookieManagerView, setCookieView } from './cookieManagerState';

describe('cookie manager state', () => {
  it.each([
    [null, null],
    ['api.test', 'api.test'],
    ['..shop.test', 'shop.test'],
    ['.', null],
  ])('opening for %j starts afresh on the domain %j', (asked, chosen) => {
    setCookieView({
      domain: 'other.test',
      filter: 'left over',
      editing: {
        draft: {
          domain: 'x',
          includeSubdomains: false,
          path: '/',
          secure: false,
          expires: 0,
          name: 'n',
          value: 'v',
          httpOnly: false,
        },
        original: null,
      },
      saving: true,
    });
    uiStore.getState().set({ cookies: { domain: asked } });
    expect(cookieManagerView.getState()).toEqual({
      domain: chosen,
      filter: '',
      editing: null,
      saving: false,
    });
    uiStore.getState().set({ cookies: null });
  });

  it('keeps its state while the manager stays open and other UI state changes', () => {
    uiStore.getState().set({ cookies: { domain: 'api.test' } });
    setCookieView({ filter: 'sid' });
    uiStore.getState().set({ paletteOpen: true, historyVersion: 5 });
    expect(cookieManagerView.getState().filter).toBe('sid');
    uiStore.getState().set({ cookies: null, paletteOpen: false });
  });
});
