import type { ImportReport } from '../adapter/types';

// How an import report is shown and what the page does after a run. Pure: the dialog and the
// import store take their decisions from here.

export interface ReportTiles {
  collections: number;
  requests: number;
  folders: number;
  environments: number;
}

export function reportTiles(report: ImportReport): ReportTiles {
  let requests = 0;
  let folders = 0;
  for (const c of report.collections) {
    requests += c.requests;
    folders += c.folders;
  }
  return {
    collections: report.collections.length,
    requests,
    folders,
    environments: report.environments.length,
  };
}

/** Warnings listed plus those the back end left out of the list. */
export function warningCount(report: ImportReport): number {
  return report.warnings.length + (report.warningsTruncated || 0);
}

export function nothingImported(report: ImportReport): boolean {
  return report.collections.length === 0 && report.environments.length === 0;
}

/** The closing reminder about secrets shows when any imported environment holds variables. */
export function environmentsHoldVariables(report: ImportReport): boolean {
  return report.environments.some((e) => e.variables > 0);
}

export interface AfterImport {
  /** The collection to open in the tree: the only one imported, else none. */
  openCollectionId: string | null;
  section: 'collections' | 'environments';
}

/**
 * Where the sidebar goes after a run: collections whenever one was imported or no environment
 * was, else environments.
 */
export function afterImport(report: ImportReport): AfterImport {
  const one = report.collections.length === 1 ? report.collections[0].id : null;
  const section =
    report.collections.length > 0 || report.environments.length === 0
      ? 'collections'
      : 'environments';
  return { openCollectionId: one, section };
}

/** Where a warning happened: its location, or the file it came from when it has none. */
export function warningPlace(warning: ImportReport['warnings'][number]): string {
  return warning.location || warning.source;
}

/** The pasted text is importable once it holds something besides white space. */
export function pasteReady(text: string): boolean {
  return text.trim().length > 0;
}
