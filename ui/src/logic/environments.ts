import { safeFileName } from './search';
import type { Scope } from './scope';
import type { Variable } from './types';

// Rules of environments and of defining variables that need no page: which names look secret,
// how new rows merge into a variable list, what an export proposes as its file name, where the
// scope pop-over goes.

const SECRET_NAME = /token|secret|password|passwd|pwd|api[-_]?key|private|credential/i;

/** Whether a variable name suggests its value should be hidden on screen. */
export function looksSecret(name: string): boolean {
  return SECRET_NAME.test(name);
}

/**
 * Lays new rows over a variable list: a row whose key exists replaces that variable's value,
 * enables it and keeps it secret when either side is; other rows are appended in their order.
 */
export function mergeVariables(
  existing: readonly Variable[],
  rows: readonly Variable[],
): Variable[] {
  const out = existing.map((v) => ({ ...v }));
  for (const row of rows) {
    const index = out.findIndex((v) => v.key === row.key);
    if (index < 0) {
      out.push({ ...row });
      continue;
    }
    const old = out[index];
    out[index] = {
      ...old,
      value: row.value,
      enabled: true,
      secret: row.secret === true || old.secret === true,
    };
  }
  return out;
}

/** The rows the define dialog writes: each name with its entered value, enabled. */
export function definedRows(
  names: readonly string[],
  values: Readonly<Record<string, string>>,
  secrets: Readonly<Record<string, boolean>>,
): Variable[] {
  return names.map((key) => ({
    key,
    value: values[key] ?? '',
    enabled: true,
    secret: secrets[key] === true,
  }));
}

/** The file name an environment export proposes. */
export function environmentFileName(name: string, isGlobal: boolean): string {
  return `${safeFileName(name)}.${isGlobal ? 'globals' : 'environment'}.json`;
}

/** The names a collection uses that its scope leaves undefined, each with the items using it. */
export function undefinedAmongUsage(
  usage: readonly { name: string; items: number }[],
  scope: Pick<Scope, 'has'>,
): { name: string; uses: number }[] {
  return usage.filter((u) => !scope.has(u.name)).map((u) => ({ name: u.name, uses: u.items }));
}

export const POPOVER_GAP = 6;
export const POPOVER_MARGIN = 8;

/**
 * Where the scope pop-over goes: just below its button, right edges aligned, but never closer
 * than the margin to either window edge (the left edge wins on a window narrower than the box).
 */
export function popoverPosition(
  button: { right: number; bottom: number },
  width: number,
  windowWidth: number,
): { left: number; top: number } {
  const wanted = button.right - width;
  const left = Math.max(POPOVER_MARGIN, Math.min(wanted, windowWidth - POPOVER_MARGIN - width));
  return { left, top: button.bottom + POPOVER_GAP };
}

/** The rows of a scope section worth listing: those with a key. */
export function listedRows(variables: readonly Variable[] | null | undefined): Variable[] {
  return (variables ?? []).filter((v) => v && v.key);
}
