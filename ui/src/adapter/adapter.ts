import type {
  AppInfo,
  CollectionData,
  CollectionRecord,
  Cookie,
  CookieKey,
  DuplicateResult,
  EnvironmentRecord,
  FileDropEvent,
  FolderData,
  FolderRecord,
  HistoryDetail,
  HistoryEntry,
  HistoryInput,
  ImportReport,
  ItemSummary,
  NodeKind,
  OutgoingRequest,
  PickPathsOptions,
  PickSavePathOptions,
  RequestData,
  RequestRecord,
  ResponseMeta,
  UpdateStatus,
  Variable,
  VariableUsage,
  WindowTheme,
  Workspace,
} from './types';

export type Unsubscribe = () => void;

/**
 * Everything the page asks of the back end and of the window around it. Command operations
 * reject with the back end's error: a string, or an `HttpError` object for `sendRequest`.
 */
export interface Adapter {
  readonly isDesktop: boolean;

  loadWorkspace(): Promise<Workspace>;
  getRequest(id: string): Promise<RequestRecord>;
  getFolder(id: string): Promise<FolderRecord>;
  createCollection(name: string, data?: CollectionData | null): Promise<CollectionRecord>;
  saveCollection(id: string, name: string, data: CollectionData): Promise<CollectionRecord>;
  reorderCollections(ids: string[]): Promise<void>;
  createRequest(
    collectionId: string,
    parentId: string | null,
    name: string,
    data: RequestData,
  ): Promise<ItemSummary>;
  createFolder(collectionId: string, parentId: string | null, name: string): Promise<ItemSummary>;
  saveRequest(id: string, name: string, data: RequestData): Promise<ItemSummary>;
  saveFolder(id: string, name: string, data: FolderData): Promise<ItemSummary>;
  renameNode(kind: NodeKind, id: string, name: string): Promise<void>;
  deleteNode(kind: NodeKind, id: string): Promise<void>;
  moveItem(
    id: string,
    collectionId: string,
    parentId: string | null,
    index: number,
  ): Promise<ItemSummary[]>;
  duplicateItem(id: string): Promise<DuplicateResult>;

  createEnvironment(name: string, variables?: Variable[] | null): Promise<EnvironmentRecord>;
  saveEnvironment(id: string, name: string, variables: Variable[]): Promise<EnvironmentRecord>;
  deleteEnvironment(id: string): Promise<void>;

  importPaths(paths: string[]): Promise<ImportReport>;
  importText(text: string): Promise<ImportReport>;
  exportCollection(id: string, path: string): Promise<void>;
  exportEnvironment(id: string, path: string): Promise<void>;

  sendRequest(request: OutgoingRequest, history: HistoryInput | null): Promise<ResponseMeta>;
  cancelRequest(execId: string): Promise<boolean>;
  /** At most `limit` bytes when it is given: the page never shows more than it decodes. */
  responseBody(
    execId: string | null,
    historyId: number | null,
    pretty: boolean,
    limit?: number | null,
  ): Promise<Uint8Array>;
  /**
   * `responseBody` in the chunks it arrives in, for reading a large body while it crosses.
   * Leaving the loop early stops the transfer. A chunk's bytes may be overwritten once the next
   * chunk is asked for: what must stay is copied first.
   */
  responseBodyChunks(
    execId: string | null,
    historyId: number | null,
    pretty: boolean,
    limit?: number | null,
  ): AsyncIterable<Uint8Array>;
  saveResponseBody(execId: string | null, historyId: number | null, path: string): Promise<void>;

  historyList(limit?: number | null, before?: number | null): Promise<HistoryEntry[]>;
  historyGet(id: number): Promise<HistoryDetail>;
  historyDelete(id: number): Promise<void>;
  historyClear(): Promise<void>;

  kvGet(key: string): Promise<string | null>;
  kvSet(key: string, value: string): Promise<void>;
  /**
   * For a page that is going: `kvSet` handed to the browser to finish after the page is gone.
   * False when that cannot be done (too large, or nothing outlives this page): nothing was sent.
   */
  kvSetOnLeave?(key: string, value: string): boolean;
  kvDelete(key: string): Promise<void>;
  /** The stored keys starting with `prefix`, in order. */
  kvKeys(prefix: string): Promise<string[]>;
  appInfo(): Promise<AppInfo>;
  setLanguage(lang: string): Promise<void>;

  cookiesList(): Promise<Cookie[]>;
  cookieSave(cookie: Cookie, original?: CookieKey | null): Promise<Cookie>;
  cookieDelete(key: CookieKey): Promise<void>;
  cookiesClear(domain?: string | null): Promise<void>;

  variableUsage(collectionId: string): Promise<VariableUsage[]>;

  updateStatus(): Promise<UpdateStatus>;
  updateCheck(): Promise<UpdateStatus>;
  updateInstall(): Promise<void>;

  onUpdateStatus(cb: (status: UpdateStatus) => void): Unsubscribe;
  onMenu(cb: (id: string) => void): Unsubscribe;
  onFileDrop(cb: (event: FileDropEvent) => void): Unsubscribe;
  /**
   * Runs `prepare` when the window is about to close; the window closes once it settles (or
   * after the shell's time limit). Where closing asks nobody (a browser tab), it never runs.
   */
  onCloseRequest(prepare: () => Promise<void> | void): Unsubscribe;
  pickPaths(opts: PickPathsOptions): Promise<string[] | null>;
  pickSavePath(opts: PickSavePathOptions): Promise<string | null>;
  setWindowTheme(theme: WindowTheme): Promise<void>;
}
