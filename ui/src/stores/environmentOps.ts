import { api } from '../adapter';
import type { EnvironmentRecord } from '../adapter/types';
import { mark, t } from '../i18n';
import { environmentFileName, mergeVariables, undefinedAmongUsage } from '../logic/environments';
import type { Variable } from '../logic/types';
import { collectionSaved, environmentSaved, openEnvironment, scopeAt } from './tabActions';
import { activeTab, tabsStore, type Tab } from './tabs';
import { confirm, guarded, prompt, toast, uiStore } from './ui';
import { workspaceStore } from './workspace';

// What the page does with environments and the globals. Each operation asks the back end first
// and mirrors the answer into the workspace store and the open tabs; a failure is reported with
// the operation's own message and changes nothing.

const ws = () => workspaceStore.getState();

/** A non-global environment or the globals, by id. */
export function environmentById(id: string): EnvironmentRecord | null {
  const state = ws();
  if (state.globals?.id === id) return state.globals;
  return state.environments.find((e) => e.id === id) ?? null;
}

function tabsOf(envId: string): Tab[] {
  return tabsStore.getState().tabs.filter((x) => x.kind === 'environment' && x.envId === envId);
}

export function newEnvironment(): Promise<void> {
  return guarded(mark('Cannot create the environment: {error}'), async () => {
    const name = (
      await prompt({
        title: t('New environment'),
        label: t('Name'),
        value: t('New environment'),
        okLabel: t('Create'),
      })
    )?.trim();
    if (!name) return;
    const record = await api().createEnvironment(name, null);
    ws().upsertEnvironment(record);
    uiStore.getState().set({ section: 'environments' });
    openEnvironment(record.id);
  }) as Promise<void>;
}

export function renameEnvironment(id: string): Promise<void> {
  return guarded(mark('Cannot rename: {error}'), async () => {
    const record = environmentById(id);
    if (!record || record.isGlobal) return;
    const name = (
      await prompt({
        title: t('Rename environment'),
        label: t('Name'),
        value: record.name,
        okLabel: t('Rename'),
      })
    )?.trim();
    if (!name) return;
    // The variables of the moment the answer comes back: a save meanwhile must not be undone.
    const current = environmentById(id) ?? record;
    const saved = await api().saveEnvironment(id, name, current.variables ?? []);
    ws().upsertEnvironment(saved);
    const store = tabsStore.getState();
    for (const tab of tabsOf(id)) store.patch(tab.id, { name: saved.name, savedName: saved.name });
  }) as Promise<void>;
}

export function duplicateEnvironment(id: string): Promise<void> {
  return guarded(mark('Cannot duplicate: {error}'), async () => {
    const record = environmentById(id);
    if (!record || record.isGlobal) return;
    const copy = await api().createEnvironment(
      t('{name} Copy', { name: record.name }),
      record.variables ?? [],
    );
    ws().upsertEnvironment(copy);
  }) as Promise<void>;
}

export function deleteEnvironment(id: string): Promise<void> {
  return guarded(mark('Cannot delete: {error}'), async () => {
    const record = environmentById(id);
    if (!record || record.isGlobal) return;
    const count = (record.variables ?? []).length;
    const answer = await confirm({
      title: t('Delete environment “{name}”?', { name: record.name }),
      message: t(
        '{count} variable will be deleted. This cannot be undone.|{count} variables will be deleted. This cannot be undone.',
        { count },
      ),
      buttons: [
        { label: t('Cancel'), value: 'cancel' },
        { label: t('Delete'), value: 'delete', kind: 'danger' },
      ],
    });
    if (answer !== 'delete') return;
    await api().deleteEnvironment(id);
    ws().removeEnvironment(id);
    // The environment is gone, so there is nothing an edit in its tab could still be saved to.
    const store = tabsStore.getState();
    for (const tab of tabsOf(id)) store.close(tab.id);
  }) as Promise<void>;
}

export function exportEnvironment(id: string): Promise<void> {
  return guarded(mark('Export failed: {error}'), async () => {
    const record = environmentById(id);
    if (!record) return;
    const path = await api().pickSavePath({
      title: t('Export environment'),
      defaultPath: environmentFileName(record.name, record.isGlobal),
      filters: [{ name: t('Environment (JSON)'), extensions: ['json'] }],
    });
    if (!path) return;
    await api().exportEnvironment(id, path);
    toast(t('Exported “{name}”', { name: record.name }), 'success');
  }) as Promise<void>;
}

/** Makes an environment the active one, or none with null. */
export function setActiveEnvironment(id: string | null): void {
  ws().setActiveEnv(id);
}

/** Activates an environment, or deactivates it when it is the active one. */
export function toggleActiveEnvironment(id: string): void {
  setActiveEnvironment(ws().activeEnvId === id ? null : id);
}

/** Where the "Define variables" dialog writes. */
export type DefineTarget =
  | { kind: 'environment'; id: string }
  | { kind: 'new'; name: string }
  | { kind: 'collection'; id: string }
  | { kind: 'globals' };

/**
 * Writes the rows of the "Define variables" dialog to the target and returns the success text.
 * Throws the back end's error; nothing is changed in the page then.
 */
export async function defineVariables(target: DefineTarget, rows: Variable[]): Promise<string> {
  const count = rows.length;
  switch (target.kind) {
    case 'new': {
      const record = await api().createEnvironment(target.name.trim(), rows);
      ws().upsertEnvironment(record);
      ws().setActiveEnv(record.id);
      return t(
        'Added {count} variable to the new environment “{name}” (now active)|Added {count} variables to the new environment “{name}” (now active)',
        { count, name: record.name },
      );
    }
    case 'environment':
    case 'globals': {
      const record = target.kind === 'globals' ? ws().globals : environmentById(target.id);
      // Deleted while the dialog was open: the same words the back end uses for a missing row.
      if (!record)
        throw `Not found: environment ${target.kind === 'globals' ? 'globals' : target.id}`;
      const saved = await api().saveEnvironment(
        record.id,
        record.name,
        mergeVariables(record.variables ?? [], rows),
      );
      ws().upsertEnvironment(saved);
      environmentSaved(saved);
      return saved.isGlobal
        ? t('Added {count} variable to globals|Added {count} variables to globals', { count })
        : t('Added {count} variable to “{name}”|Added {count} variables to “{name}”', {
            count,
            name: saved.name,
          });
    }
    case 'collection': {
      const record = ws().collections[target.id];
      if (!record) throw `Not found: collection ${target.id}`;
      const data = {
        ...record.data,
        variables: mergeVariables(record.data?.variables ?? [], rows),
      };
      const saved = await api().saveCollection(record.id, record.name, data);
      ws().upsertCollection(saved);
      collectionSaved(saved);
      return t(
        'Added {count} variable to the collection “{name}”|Added {count} variables to the collection “{name}”',
        { count, name: saved.name },
      );
    }
  }
}

/**
 * "Undefined variables…" of a collection: the names its requests use that nothing in its scope
 * defines go to the "Define variables" dialog; when there are none, a notification says so.
 */
export function checkCollectionVariables(collectionId: string): Promise<void> {
  return guarded(mark('Cannot check the variables: {error}'), async () => {
    const usage = await api().variableUsage(collectionId);
    const name = ws().collections[collectionId]?.name ?? '';
    const names = undefinedAmongUsage(usage, scopeAt(collectionId));
    if (names.length === 0) {
      toast(t('All variables used in “{name}” are defined', { name }), 'success');
      return;
    }
    uiStore.getState().set({
      defineVars: { names, collectionId, source: t('used in “{name}”', { name }) },
    });
  }) as Promise<void>;
}

/** "Define…" in a variable's tooltip: the dialog for that one name, in the active tab's collection. */
export function defineFromTooltip(name: string): void {
  const tab = activeTab();
  const collectionId = tab && tab.kind !== 'environment' ? (tab.collectionId ?? null) : null;
  uiStore.getState().set({
    defineVars: { names: [{ name }], collectionId, source: t('used here') },
  });
}
