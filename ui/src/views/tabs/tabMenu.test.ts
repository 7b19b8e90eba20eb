import { describe, expect, it } from 'vitest';
import { defaultRequest } from '../../logic/documents';
import type { RequestTab } from '../../stores/tabs';
import { closingLists } from './tabMenu';

function tab(id: string, changed = false): RequestTab {
  const doc = defaultRequest();
  return {
    kind: 'request',
    id,
    preview: false,
    name: changed ? `${id}*` : id,
    savedName: id,
    draft: doc,
    saved: doc,
    itemId: null,
    collectionId: null,
    parentId: null,
    loading: false,
    panel: null,
    responsePanel: null,
    lastExecId: null,
    lastHistoryId: null,
  };
}

describe('the closing lists of a tab menu', () => {
  const tabs = [tab('a'), tab('b', true), tab('c'), tab('d', true)];
  const cases: [string, ReturnType<typeof closingLists>][] = [
    [
      'a',
      {
        close: ['a'],
        others: ['b', 'c', 'd'],
        right: ['b', 'c', 'd'],
        saved: ['a', 'c'],
        all: ['a', 'b', 'c', 'd'],
      },
    ],
    [
      'c',
      {
        close: ['c'],
        others: ['a', 'b', 'd'],
        right: ['d'],
        saved: ['a', 'c'],
        all: ['a', 'b', 'c', 'd'],
      },
    ],
    [
      'd',
      {
        close: ['d'],
        others: ['a', 'b', 'c'],
        right: [],
        saved: ['a', 'c'],
        all: ['a', 'b', 'c', 'd'],
      },
    ],
    [
      'gone',
      {
        close: [],
        others: ['a', 'b', 'c', 'd'],
        right: [],
        saved: ['a', 'c'],
        all: ['a', 'b', 'c', 'd'],
      },
    ],
  ];
  it.each(cases)('on %s', (id, lists) => {
    expect(closingLists(tabs, id)).toEqual(lists);
  });
});
