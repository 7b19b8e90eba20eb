import { describe, expect, it } from 'vitest';
import {
  descendantCount,
  dropPlan,
  dropPosition,
  flattenTree,
  isWithin,
  parentNodeId,
  requestCounts,
  rowIndent,
  topKey,
  type TreeRow,
  type TreeSource,
} from './tree';
import type { CollectionRecord, ItemSummary } from './types';
import { defaultCollection } from './documents';

// A small workspace:
// Alpha
//   Folder A
//     Sub A1
//       r3
//     r1
//   r2
//   Empty
// Beta
//   rb
function collection(id: string, name: string, sort: number): CollectionRecord {
  return { id, name, sort, data: defaultCollection() };
}

function item(
  id: string,
  kind: 'folder' | 'request',
  collectionId: string,
  parentId: string | null,
  sort: number,
  method: string | null = kind === 'request' ? 'POST' : null,
): ItemSummary {
  return { id, kind, collectionId, parentId, name: id, sort, method, url: null, auth: null };
}

function source(expanded: string[] = []): TreeSource {
  const items: Record<string, ItemSummary> = {};
  for (const x of [
    item('fa', 'folder', 'alpha', null, 1),
    item('sub', 'folder', 'alpha', 'fa', 1),
    item('r3', 'request', 'alpha', 'sub', 1, null),
    item('r1', 'request', 'alpha', 'fa', 2),
    item('r2', 'request', 'alpha', null, 2),
    item('empty', 'folder', 'alpha', null, 3),
    item('rb', 'request', 'beta', null, 1),
  ])
    items[x.id] = x;
  return {
    collectionOrder: ['alpha', 'beta'],
    collections: { alpha: collection('alpha', 'Alpha', 1), beta: collection('beta', 'Beta', 2) },
    items,
    children: {
      [topKey('alpha')]: ['fa', 'r2', 'empty'],
      fa: ['sub', 'r1'],
      sub: ['r3'],
      [topKey('beta')]: ['rb'],
    },
    expanded: Object.fromEntries(expanded.map((id) => [id, true as const])),
  };
}

const rowOf = (rows: TreeRow[], id: string) => rows.find((r) => r.id === id)!;

describe('flattenTree', () => {
  it('lists only collections while everything is closed, with request counts', () => {
    const rows = flattenTree(source());
    expect(rows).toEqual([
      { type: 'collection', id: 'alpha', depth: 0, name: 'Alpha', open: false, count: 3 },
      { type: 'collection', id: 'beta', depth: 0, name: 'Beta', open: false, count: 1 },
    ]);
  });

  it('lists the children of open containers one level deeper, in order', () => {
    const rows = flattenTree(source(['alpha', 'fa', 'sub']));
    expect(rows.map((r) => `${r.depth}:${r.id}`)).toEqual([
      '0:alpha',
      '1:fa',
      '2:sub',
      '3:r3',
      '2:r1',
      '1:r2',
      '1:empty',
      '0:beta',
    ]);
    expect(rowOf(rows, 'empty')).toMatchObject({ type: 'folder', empty: true, open: false });
    expect(rowOf(rows, 'fa')).toMatchObject({ empty: false, open: true, parentId: null });
    expect(rowOf(rows, 'r3')).toMatchObject({
      method: 'GET',
      parentId: 'sub',
      collectionId: 'alpha',
    });
    expect(rowOf(rows, 'r1')).toMatchObject({ method: 'POST' });
  });

  it('hides the children of a closed folder inside an open collection', () => {
    const rows = flattenTree(source(['alpha', 'sub']));
    expect(rows.map((r) => r.id)).toEqual(['alpha', 'fa', 'r2', 'empty', 'beta']);
  });

  it('survives a parent loop without listing a node twice', () => {
    const s = source(['alpha', 'fa', 'sub']);
    const looped = { ...s, children: { ...s.children, sub: ['r3', 'fa'] } };
    const ids = flattenTree(looped).map((r) => r.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('counts requests per collection', () => {
    expect(requestCounts(source().items)).toEqual({ alpha: 3, beta: 1 });
  });

  it('indents 6 px plus 14 px per level', () => {
    expect([0, 1, 3].map(rowIndent)).toEqual([6, 20, 48]);
  });
});

describe('tree relations', () => {
  it('counts every item of a collection and every descendant of a folder', () => {
    const s = source();
    expect(descendantCount(s, 'collection', 'alpha')).toBe(6);
    expect(descendantCount(s, 'item', 'fa')).toBe(3);
    expect(descendantCount(s, 'item', 'empty')).toBe(0);
    expect(descendantCount(s, 'item', 'r1')).toBe(0);
  });

  it('knows the parent row of a row and whether a node lies within another', () => {
    const rows = flattenTree(source(['alpha', 'fa', 'sub']));
    expect(parentNodeId(rowOf(rows, 'r3'))).toBe('sub');
    expect(parentNodeId(rowOf(rows, 'fa'))).toBe('alpha');
    expect(parentNodeId(rowOf(rows, 'alpha'))).toBeNull();
    const { items } = source();
    expect(isWithin(items, 'r3', 'fa')).toBe(true);
    expect(isWithin(items, 'fa', 'fa')).toBe(true);
    expect(isWithin(items, 'r2', 'fa')).toBe(false);
  });
});

describe('dropPosition', () => {
  const open = flattenTree(source(['alpha', 'fa', 'sub']));
  const closed = flattenTree(source(['alpha']));
  const { items } = source();
  const subjectOf = (id: string) => {
    const r = rowOf(open, id);
    return { type: r.type, id: r.id };
  };

  // [dragged, target, rows the target comes from, r, expected]
  const cases: [string, string, TreeRow[], number, string | null][] = [
    // onto itself
    ['r2', 'r2', open, 0.5, null],
    ['fa', 'fa', open, 0.1, null],
    ['alpha', 'alpha', open, 0.9, null],
    // a collection only onto collections, by halves
    ['alpha', 'beta', open, 0.49, 'before'],
    ['alpha', 'beta', open, 0.5, 'after'],
    ['beta', 'fa', open, 0.5, null],
    ['beta', 'r2', open, 0.1, null],
    // folders and requests onto a collection: inside
    ['r2', 'beta', open, 0.05, 'inside'],
    ['fa', 'beta', open, 0.95, 'inside'],
    // a folder onto its own subtree: nothing
    ['fa', 'sub', open, 0.5, null],
    ['fa', 'r3', open, 0.9, null],
    ['fa', 'r1', open, 0.1, null],
    // onto a closed folder: quarters
    ['r2', 'fa', closed, 0.2, 'before'],
    ['r2', 'fa', closed, 0.25, 'inside'],
    ['r2', 'fa', closed, 0.75, 'inside'],
    ['r2', 'fa', closed, 0.8, 'after'],
    // onto an open folder the lower quarter is still inside
    ['r2', 'fa', open, 0.8, 'inside'],
    ['r2', 'fa', open, 0.1, 'before'],
    ['empty', 'sub', open, 0.99, 'inside'],
    // onto a request: halves
    ['r2', 'r1', open, 0.49, 'before'],
    ['r2', 'r1', open, 0.5, 'after'],
    ['sub', 'r2', open, 0.7, 'after'],
  ];

  it.each(cases)('%s onto %s at r=%s', (dragged, target, rows, r, expected) => {
    expect(dropPosition(subjectOf(dragged), rowOf(rows, target), r, items)).toBe(expected);
  });
});

describe('dropPlan', () => {
  const s = source(['alpha', 'fa', 'sub']);
  const rows = flattenTree(s);
  const subject = (id: string) => ({ type: rowOf(rows, id).type, id });

  it('reorders collections around the target', () => {
    expect(dropPlan(subject('beta'), rowOf(rows, 'alpha'), 'before', s)).toEqual({
      kind: 'reorder',
      ids: ['beta', 'alpha'],
    });
    expect(dropPlan(subject('alpha'), rowOf(rows, 'beta'), 'after', s)).toEqual({
      kind: 'reorder',
      ids: ['beta', 'alpha'],
    });
    expect(dropPlan(subject('alpha'), rowOf(rows, 'beta'), 'before', s)).toEqual({
      kind: 'reorder',
      ids: ['alpha', 'beta'],
    });
  });

  it('puts an item dropped inside last, not counting itself', () => {
    expect(dropPlan(subject('r2'), rowOf(rows, 'fa'), 'inside', s)).toEqual({
      kind: 'move',
      id: 'r2',
      collectionId: 'alpha',
      parentId: 'fa',
      index: 2,
      openId: 'fa',
    });
    // Already a child: still last among the others.
    expect(dropPlan(subject('sub'), rowOf(rows, 'fa'), 'inside', s)).toMatchObject({ index: 1 });
    expect(dropPlan(subject('r1'), rowOf(rows, 'beta'), 'inside', s)).toEqual({
      kind: 'move',
      id: 'r1',
      collectionId: 'beta',
      parentId: null,
      index: 1,
      openId: 'beta',
    });
  });

  it('places an item before or after its target among the target siblings', () => {
    // Top level of Alpha: fa, r2, empty.
    expect(dropPlan(subject('r3'), rowOf(rows, 'r2'), 'before', s)).toMatchObject({
      collectionId: 'alpha',
      parentId: null,
      index: 1,
      openId: 'alpha',
    });
    expect(dropPlan(subject('r3'), rowOf(rows, 'fa'), 'after', s)).toMatchObject({ index: 1 });
    // Moving down within the same parent: the dragged item does not count.
    expect(dropPlan(subject('fa'), rowOf(rows, 'empty'), 'after', s)).toMatchObject({
      parentId: null,
      index: 2,
    });
    expect(dropPlan(subject('r2'), rowOf(rows, 'r1'), 'after', s)).toMatchObject({
      parentId: 'fa',
      index: 2,
      openId: 'fa',
    });
  });

  it('has no plan for shapes the markers never allow', () => {
    expect(dropPlan(subject('alpha'), rowOf(rows, 'fa'), 'before', s)).toBeNull();
    expect(dropPlan(subject('r2'), rowOf(rows, 'beta'), 'before', s)).toBeNull();
    expect(dropPlan(subject('r2'), rowOf(rows, 'r1'), 'inside', s)).toBeNull();
  });
});
