import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { api, type Adapter } from '../adapter';
import type { ImportReport } from '../adapter/types';
import { errorText } from '../logic/format';
import { afterImport } from '../logic/importReport';
import { t } from '../i18n';
import { toast, uiStore, type UiState } from './ui';
import { workspaceStore, type WorkspaceState } from './workspace';

/**
 * The import dialog's run: "choose" (the start), "running", "error" (with the failure's text) and
 * "done" (with the report). The pasted text stays while the dialog is open, so a failed run can
 * be tried again as it was.
 */
export type ImportPhase = 'choose' | 'running' | 'error' | 'done';

export interface ImportData {
  phase: ImportPhase;
  report: ImportReport | null;
  error: string | null;
  pasteOpen: boolean;
  pasteText: string;
}

export interface ImportState extends ImportData {
  set(patch: Partial<Pick<ImportData, 'pasteOpen' | 'pasteText'>>): void;
  runPaths(paths: string[]): Promise<void>;
  runText(text: string): Promise<void>;
  chooseFiles(): Promise<void>;
  chooseFolder(): Promise<void>;
  /** Back to choosing ("Import more", "Try again"). */
  again(): void;
  /** Closes the dialog, except while a run goes on. */
  close(): void;
}

export interface ImportDeps {
  api: () => Pick<Adapter, 'importPaths' | 'importText' | 'pickPaths'>;
  ui: StoreApi<UiState>;
  workspace: StoreApi<WorkspaceState>;
  /** Told when the workspace cannot be read again after a run. */
  reloadFailed: (error: string) => void;
}

const INITIAL: ImportData = {
  phase: 'choose',
  report: null,
  error: null,
  pasteOpen: false,
  pasteText: '',
};

export function createImportStore(deps: ImportDeps): StoreApi<ImportState> {
  return createStore<ImportState>()((set, get) => {
    const run = async (start: () => Promise<ImportReport>) => {
      if (get().phase === 'running') return;
      set({ phase: 'running', error: null, report: null });
      let report: ImportReport;
      try {
        report = await start();
      } catch (error) {
        set({ phase: 'error', error: errorText(error) });
        return;
      }
      try {
        await deps.workspace.getState().load();
      } catch (error) {
        deps.reloadFailed(errorText(error));
      }
      const { openCollectionId, section } = afterImport(report);
      if (openCollectionId && deps.workspace.getState().collections[openCollectionId]) {
        deps.workspace.getState().setExpanded(openCollectionId, true);
        deps.workspace.getState().select(openCollectionId);
      }
      deps.ui.getState().set({ section });
      set({ phase: 'done', report });
    };

    return {
      ...INITIAL,
      set: (patch) => set(patch),
      runPaths: (paths) => run(() => deps.api().importPaths(paths)),
      runText: (text) => run(() => deps.api().importText(text)),
      async chooseFiles() {
        const paths = await deps.api().pickPaths({
          multiple: true,
          title: t('Choose Postman exports'),
          filters: [
            { name: t('Postman exports'), extensions: ['json', 'zip', 'yaml', 'yml', 'har'] },
            { name: t('All files'), extensions: ['*'] },
          ],
        });
        if (paths && paths.length > 0) await get().runPaths(paths);
      },
      async chooseFolder() {
        const paths = await deps.api().pickPaths({
          directory: true,
          multiple: true,
          title: t('Choose a folder with Postman exports'),
        });
        if (paths && paths.length > 0) await get().runPaths(paths);
      },
      again() {
        if (get().phase !== 'running') set({ phase: 'choose', error: null, report: null });
      },
      close() {
        if (get().phase === 'running') return;
        set(INITIAL);
        deps.ui.getState().set({ importOpen: false, importPaths: null });
      },
    };
  });
}

export const importStore = createImportStore({
  api,
  ui: uiStore,
  workspace: workspaceStore,
  reloadFailed: (error) => void toast(t('Cannot load the workspace: {error}', { error }), 'error'),
});

export function useImport<T>(select: (state: ImportState) => T): T {
  return useStore(importStore, select);
}
