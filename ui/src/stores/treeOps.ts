import { api } from '../adapter';
import { mark, t } from '../i18n';
import { defaultFolder, defaultRequest } from '../logic/documents';
import { safeFileName } from '../logic/search';
import { sampleCollection, SAMPLE_NAME, type SeedNode } from '../logic/sample';
import { descendantCount, type DropPlan } from '../logic/tree';
import type { RequestData } from '../logic/types';
import { tabsMoved, tabsRemoved, tabsRenamed, openRequest } from './tabLinks';
import { confirm, guarded, prompt, toast, uiStore } from './ui';
import { subtreeIds, workspaceStore } from './workspace';

// The collection tree's operations. Each asks the back end first and mirrors the answer into the
// workspace store; a failure is reported with the operation's own message and changes nothing.

const ws = () => workspaceStore.getState();

export function newCollection(): Promise<void> {
  return guarded(mark('Cannot create the collection: {error}'), async () => {
    const name = (
      await prompt({
        title: t('New collection'),
        label: t('Name'),
        value: t('New collection'),
        okLabel: t('Create'),
      })
    )?.trim();
    if (!name) return;
    const record = await api().createCollection(name, null);
    ws().upsertCollection(record);
    ws().setExpanded(record.id, true);
    ws().select(record.id);
    uiStore.getState().set({ section: 'collections' });
  }) as Promise<void>;
}

export function newFolder(collectionId: string, parentId: string | null): Promise<void> {
  return guarded(mark('Cannot create the folder: {error}'), async () => {
    const name = (
      await prompt({
        title: t('New folder'),
        label: t('Name'),
        value: t('New folder'),
        okLabel: t('Create'),
      })
    )?.trim();
    if (!name) return;
    const item = await api().createFolder(collectionId, parentId, name);
    ws().upsertItem(item);
    ws().expandTo(item.id);
    ws().select(item.id);
  }) as Promise<void>;
}

export function newRequest(
  collectionId: string,
  parentId: string | null,
  data?: RequestData,
  name: string = t('New request'),
): Promise<void> {
  return guarded(mark('Cannot create the request: {error}'), async () => {
    const item = await api().createRequest(collectionId, parentId, name, data ?? defaultRequest());
    ws().upsertItem(item);
    ws().expandTo(item.id);
    ws().select(item.id);
    openRequest(item.id, false);
    uiStore.getState().set({ focusUrl: Date.now() });
  }) as Promise<void>;
}

export function renameNode(kind: 'collection' | 'item', id: string, name: string): Promise<void> {
  const trimmed = name.trim();
  if (!trimmed) return Promise.resolve();
  return guarded(mark('Cannot rename: {error}'), async () => {
    await api().renameNode(kind, id, trimmed);
    if (kind === 'collection') {
      const record = ws().collections[id];
      if (record) ws().upsertCollection({ ...record, name: trimmed });
    } else {
      const item = ws().items[id];
      if (item) ws().upsertItem({ ...item, name: trimmed });
    }
    tabsRenamed(kind, id, trimmed);
  }) as Promise<void>;
}

/** The delete confirmation's title key for a node. */
export function deleteTitleKey(kind: 'collection' | 'item', itemKind?: string): string {
  if (kind === 'collection') return mark('Delete collection “{name}”?');
  if (itemKind === 'folder') return mark('Delete folder “{name}”?');
  if (itemKind === 'request') return mark('Delete request “{name}”?');
  return mark('Delete item “{name}”?');
}

/** The delete confirmation's message for a node holding `count` items. */
export function deleteMessage(count: number): string {
  return count > 0
    ? t(
        'It contains {count} item. This cannot be undone.|It contains {count} items. This cannot be undone.',
        {
          count,
        },
      )
    : t('This cannot be undone.');
}

export function deleteNode(kind: 'collection' | 'item', id: string): Promise<void> {
  return guarded(mark('Cannot delete: {error}'), async () => {
    const state = ws();
    const item = kind === 'item' ? state.items[id] : undefined;
    const name = kind === 'collection' ? state.collections[id]?.name : item?.name;
    if (name === undefined) return;
    const answer = await confirm({
      title: t(deleteTitleKey(kind, item?.kind), { name }),
      message: deleteMessage(descendantCount(state, kind, id)),
      buttons: [
        { label: t('Cancel'), value: 'cancel' },
        { label: t('Delete'), value: 'delete', kind: 'danger' },
      ],
    });
    if (answer !== 'delete') return;
    await api().deleteNode(kind, id);
    if (kind === 'collection') {
      const itemIds = Object.values(ws().items)
        .filter((x) => x.collectionId === id)
        .map((x) => x.id);
      ws().removeCollection(id);
      tabsRemoved(itemIds, id);
    } else {
      const ids = subtreeIds(ws(), id);
      ws().removeItem(id);
      tabsRemoved(ids);
    }
    if (
      ws().selectedId !== null &&
      !ws().items[ws().selectedId!] &&
      !ws().collections[ws().selectedId!]
    )
      ws().select(null);
  }) as Promise<void>;
}

export function duplicateItem(id: string): Promise<void> {
  return guarded(mark('Cannot duplicate: {error}'), async () => {
    const result = await api().duplicateItem(id);
    ws().setItems(result.items);
    ws().select(result.id);
  }) as Promise<void>;
}

export function moveItem(
  id: string,
  collectionId: string,
  parentId: string | null,
  index: number,
): Promise<boolean> {
  return guarded(mark('Cannot move: {error}'), async () => {
    const items = await api().moveItem(id, collectionId, parentId, index);
    ws().setItems(items);
    tabsMoved([id]);
    return true;
  }).then((ok) => ok === true);
}

export function reorderCollections(ids: string[]): Promise<void> {
  // The new order shows at once and stays even when the back end refuses it.
  ws().setCollectionOrder(ids);
  return guarded(mark('Cannot reorder: {error}'), () =>
    api().reorderCollections(ids),
  ) as Promise<void>;
}

/** Carries out a drop: a new collection order, or a move that then opens the new parent. */
export async function applyDrop(plan: DropPlan): Promise<void> {
  if (plan.kind === 'reorder') return reorderCollections(plan.ids);
  const moved = await moveItem(plan.id, plan.collectionId, plan.parentId, plan.index);
  if (moved) ws().setExpanded(plan.openId, true);
}

/** The file name a collection export proposes. */
export function exportFileName(name: string): string {
  return `${safeFileName(name)}.collection.json`;
}

export function exportCollection(id: string): Promise<void> {
  return guarded(mark('Export failed: {error}'), async () => {
    const record = ws().collections[id];
    if (!record) return;
    const path = await api().pickSavePath({
      title: t('Export collection'),
      defaultPath: exportFileName(record.name),
      filters: [{ name: t('Collection (JSON)'), extensions: ['json'] }],
    });
    if (!path) return;
    await api().exportCollection(id, path);
    toast(t('Exported “{name}”', { name: record.name }), 'success');
  }) as Promise<void>;
}

/** Whether the welcome view still offers the sample: no collection bears its name. */
export function hasSample(collections: Record<string, { name: string }>): boolean {
  for (const id in collections) if (collections[id].name === SAMPLE_NAME) return true;
  return false;
}

async function createSeedNodes(
  collectionId: string,
  parentId: string | null,
  nodes: SeedNode[],
): Promise<void> {
  for (const node of nodes) {
    if (node.kind === 'folder') {
      const folder = await api().createFolder(collectionId, parentId, node.name);
      if (node.data.auth && node.data.auth.type !== defaultFolder().auth.type) {
        await api().saveFolder(folder.id, node.name, { ...defaultFolder(), auth: node.data.auth });
      }
      await createSeedNodes(collectionId, folder.id, node.children);
    } else {
      await api().createRequest(collectionId, parentId, node.name, node.data);
    }
  }
}

/**
 * Creates the sample collection one call at a time, depth first. A failure stops the sequence;
 * what was created stays, and the workspace is reloaded either way so the tree shows it.
 */
export function createSample(): Promise<void> {
  return guarded(mark('Cannot create the sample: {error}'), async () => {
    let collectionId: string | null = null;
    try {
      const record = await api().createCollection(sampleCollection.name, sampleCollection.data);
      collectionId = record.id;
      await createSeedNodes(record.id, null, sampleCollection.children);
    } finally {
      if (collectionId)
        await ws()
          .load()
          .catch(() => {});
    }
    ws().setExpanded(collectionId!, true);
    ws().select(collectionId);
    uiStore.getState().set({ section: 'collections' });
    toast(t('The sample collection is ready: open a request and press ⌘↵'), 'success');
  }) as Promise<void>;
}
