import { Folder, Layers, Plus, Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { api } from '../../adapter';
import { t } from '../../i18n';
import { errorText } from '../../logic/format';
import { filterSaveRows, initialSaveName, saveRows } from '../../logic/requestView';
import { saveRequestTo, type SaveTarget } from '../../stores/tabActions';
import { tabById } from '../../stores/tabs';
import { prompt, toast, uiStore, useUi } from '../../stores/ui';
import { useWorkspace, workspaceStore } from '../../stores/workspace';
import { DialogFrame } from '../frame/DialogFrame';
import './save-dialog.css';

/** The "Save request" dialog for an unsaved tab; renders nothing while closed. */
export function SaveRequestDialog() {
  const tabId = useUi((s) => s.saveTabId);
  if (!tabId) return null;
  return <SaveRequestBox key={tabId} tabId={tabId} />;
}

const close = () => uiStore.getState().set({ saveTabId: null });

/** The tab's own place when its collection still exists, else the first collection's top. */
function initialTarget(tabId: string): SaveTarget | null {
  const tab = tabById(tabId);
  const ws = workspaceStore.getState();
  if (tab?.kind === 'request' && tab.collectionId && ws.collections[tab.collectionId]) {
    const parent = tab.parentId ? ws.items[tab.parentId] : undefined;
    const inside = parent?.kind === 'folder' && parent.collectionId === tab.collectionId;
    return { collectionId: tab.collectionId, folderId: inside ? parent.id : null };
  }
  const first = ws.collectionOrder.find((id) => ws.collections[id]);
  return first ? { collectionId: first, folderId: null } : null;
}

async function createCollection(): Promise<SaveTarget | null> {
  const answer = await prompt({
    title: t('New collection'),
    label: t('Name'),
    value: t('New collection'),
    okLabel: t('Create'),
  });
  const name = answer?.trim();
  if (!name) return null;
  try {
    const record = await api().createCollection(name, null);
    workspaceStore.getState().upsertCollection(record);
    return { collectionId: record.id, folderId: null };
  } catch (error) {
    toast(t('Cannot create the collection: {error}', { error: errorText(error) }), 'error');
    return null;
  }
}

function SaveRequestBox({ tabId }: { tabId: string }) {
  const tab = tabById(tabId);
  const [name, setName] = useState(() =>
    tab ? initialSaveName(tab.name, t('Untitled request')) : '',
  );
  const [filter, setFilter] = useState('');
  const [target, setTarget] = useState<SaveTarget | null>(() => initialTarget(tabId));
  const [busy, setBusy] = useState(false);
  const collectionOrder = useWorkspace((s) => s.collectionOrder);
  const collections = useWorkspace((s) => s.collections);
  const items = useWorkspace((s) => s.items);
  const children = useWorkspace((s) => s.children);
  const all = useMemo(
    () => saveRows(collectionOrder, collections, items, children),
    [collectionOrder, collections, items, children],
  );
  const rows = useMemo(() => filterSaveRows(all, filter), [all, filter]);
  const highlighted = target ? (target.folderId ?? target.collectionId) : null;
  const canSave = !!target && name.trim() !== '' && !busy;

  const save = async (to: SaveTarget | null = target) => {
    if (!to || !name.trim() || busy) return;
    setBusy(true);
    try {
      await saveRequestTo(tabId, to, name.trim());
      close();
    } catch (error) {
      toast(t('Cannot save: {error}', { error: errorText(error) }), 'error');
      setBusy(false);
    }
  };

  return (
    <DialogFrame
      title={t('Save request')}
      width={520}
      onClose={close}
      className="save-request-dialog"
      footer={
        <>
          <button
            type="button"
            className="btn ghost save-new-collection"
            onClick={async () => {
              const made = await createCollection();
              if (made) setTarget(made);
            }}
          >
            <Plus size={14} aria-hidden="true" />
            {t('New collection')}
          </button>
          <span className="save-footer-gap" />
          <button type="button" className="btn" onClick={close}>
            {t('Cancel')}
          </button>
          <button
            type="button"
            className="btn primary"
            disabled={!canSave}
            onClick={() => void save()}
          >
            {t('Save')}
          </button>
        </>
      }
    >
      <label className="field">
        <span className="field-label">{t('Name')}</span>
        <input
          className="input"
          data-autofocus
          placeholder={t('Request name')}
          aria-label={t('Request name')}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void save();
            }
          }}
        />
      </label>
      <div className="field save-to">
        <span className="field-label">{t('Save to')}</span>
        <div className="save-filter">
          <Search size={14} aria-hidden="true" />
          <input
            className="save-filter-input"
            placeholder={t('Filter collections and folders')}
            aria-label={t('Filter collections and folders')}
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
          />
        </div>
        <div className="save-list" role="listbox" aria-label={t('Save to')}>
          {all.length === 0 && (
            <p className="save-empty">{t('No collections yet: create one first.')}</p>
          )}
          {rows.map((row) => {
            const Icon = row.kind === 'collection' ? Layers : Folder;
            const to: SaveTarget = { collectionId: row.collectionId, folderId: row.folderId };
            return (
              <div
                key={row.id}
                role="option"
                aria-selected={row.id === highlighted}
                className={`save-row${row.id === highlighted ? ' is-selected' : ''}`}
                style={{ paddingLeft: 10 + 16 * row.depth }}
                onClick={() => setTarget(to)}
                onDoubleClick={() => {
                  setTarget(to);
                  void save(to);
                }}
              >
                <Icon size={14} aria-hidden="true" />
                <span className="save-row-name">{row.name}</span>
              </div>
            );
          })}
        </div>
      </div>
    </DialogFrame>
  );
}
