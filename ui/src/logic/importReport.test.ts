import { describe, expect, it } from 'vitest';
import type { ImportReport } from '../adapter/types';
import {
  afterImport,
  environmentsHoldVariables,
  nothingImported,
  pasteReady,
  reportTiles,
  warningCount,
  warningPlace,
} from './importReport';

const collection = (id: string, requests: number, folders: number) => ({
  id,
  name: id,
  schema: '2.1',
  folders,
  requests,
  variables: 0,
  source: `${id}.json`,
  duplicate: false,
});
const environment = (id: string, variables: number, isGlobal = false) => ({
  id,
  name: id,
  variables,
  isGlobal,
  source: `${id}.json`,
});
const report = (patch: Partial<ImportReport>): ImportReport => ({
  collections: [],
  environments: [],
  skipped: [],
  unsupported: [],
  warnings: [],
  warningsTruncated: 0,
  documents: 0,
  ...patch,
});

describe('import report', () => {
  it('sums requests and folders over the collections for the tiles', () => {
    const r = report({
      collections: [collection('a', 3, 1), collection('b', 4, 2)],
      environments: [environment('e', 2), environment('g', 0, true)],
    });
    expect(reportTiles(r)).toEqual({ collections: 2, requests: 7, folders: 3, environments: 2 });
    expect(reportTiles(report({}))).toEqual({
      collections: 0,
      requests: 0,
      folders: 0,
      environments: 0,
    });
  });

  it('counts listed and left-out warnings together', () => {
    const w = { source: 's', location: 'L', message: 'm' };
    expect(warningCount(report({ warnings: [w, w, w], warningsTruncated: 120 }))).toBe(123);
    expect(warningCount(report({ warnings: [w] }))).toBe(1);
    expect(warningCount(report({}))).toBe(0);
  });

  it('tells when nothing was imported and when environments hold variables', () => {
    expect(nothingImported(report({ skipped: [{ source: 'x', reason: 'r' }] }))).toBe(true);
    expect(nothingImported(report({ environments: [environment('e', 0)] }))).toBe(false);
    expect(environmentsHoldVariables(report({ environments: [environment('e', 0)] }))).toBe(false);
    expect(
      environmentsHoldVariables(
        report({ environments: [environment('e', 0), environment('f', 1)] }),
      ),
    ).toBe(true);
  });

  it.each([
    ['one collection', { collections: [collection('c1', 1, 0)] }, 'c1', 'collections'],
    [
      'two collections',
      { collections: [collection('c1', 1, 0), collection('c2', 1, 0)] },
      null,
      'collections',
    ],
    ['only an environment', { environments: [environment('e', 1)] }, null, 'environments'],
    [
      'a collection and an environment',
      { collections: [collection('c1', 1, 0)], environments: [environment('e', 1)] },
      'c1',
      'collections',
    ],
    ['nothing', {}, null, 'collections'],
  ] as [string, Partial<ImportReport>, string | null, string][])(
    'after %s',
    (_name, patch, open, section) => {
      expect(afterImport(report(patch))).toEqual({ openCollectionId: open, section });
    },
  );

  it('places a warning at its location, else at its file', () => {
    expect(warningPlace({ source: 'a.json', location: 'Shop › Orders', message: 'm' })).toBe(
      'Shop › Orders',
    );
    expect(warningPlace({ source: 'a.json', location: '', message: 'm' })).toBe('a.json');
  });

  it.each([
    ['', false],
    ['  \n\t', false],
    ['{}', true],
  ])('pasted %j is ready: %s', (text, ready) => {
    expect(pasteReady(text)).toBe(ready);
  });
});
