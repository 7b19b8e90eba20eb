// Records the page exchanges with the back end. The documents and the records shared with the
// page's logic live in logic/types.ts; what only the adapter's callers need is defined here.

import type { HttpRequest, ItemSummary, RequestData, ResponseMeta } from '../logic/types';

export type {
  Auth,
  Body,
  CollectionData,
  CollectionRecord,
  Cookie,
  CookieKey,
  EnvironmentRecord,
  FolderData,
  FolderRecord,
  FormField,
  HeaderPair,
  HistoryInput,
  HttpError,
  HttpOptions,
  HttpRequest,
  ItemKind,
  ItemSummary,
  KeyValue,
  LogLine,
  MultipartPart,
  OutBody,
  RequestData,
  RequestRecord,
  ResponseMeta,
  Scripts,
  Timings,
  Variable,
  Workspace,
} from '../logic/types';

/** What `send_request` takes: the prepared request with the execution id the page chose. */
export type OutgoingRequest = HttpRequest & { execId: string };

export interface DuplicateResult {
  id: string;
  items: ItemSummary[];
}

export type NodeKind = 'collection' | 'item';

// --- History ---

export interface HistoryEntry {
  id: number;
  createdAt: number;
  itemId: string | null;
  name: string | null;
  method: string;
  url: string;
  status: number | null;
  durationMs: number | null;
  size: number | null;
  error: string | null;
}

export interface HistoryDetail {
  entry: HistoryEntry;
  request: RequestData;
  response: ResponseMeta | null;
  hasBody: boolean;
}

// --- Import ---

export interface ImportCollectionEntry {
  id: string;
  name: string;
  schema: string;
  folders: number;
  requests: number;
  variables: number;
  source: string;
  duplicate: boolean;
}

export interface ImportEnvironmentEntry {
  id: string;
  name: string;
  variables: number;
  isGlobal: boolean;
  source: string;
}

export interface ImportReport {
  collections: ImportCollectionEntry[];
  environments: ImportEnvironmentEntry[];
  skipped: { source: string; reason: string }[];
  unsupported: { feature: string; count: number; note: string; examples: string[] }[];
  warnings: { source: string; location: string; message: string }[];
  warningsTruncated: number;
  documents: number;
}

// --- Variables, app, updates ---

export interface VariableUsage {
  name: string;
  /** Every reference to the name across the collection. */
  count: number;
  /** How many documents reference it at least once. */
  items: number;
}

export interface AppInfo {
  version: string;
  dataDir: string;
  userAgent: string;
}

export type UpdateStatus =
  | { state: 'disabled' }
  | { state: 'idle' }
  | { state: 'checking' }
  | { state: 'upToDate'; checkedAt: number }
  | { state: 'downloading'; version: string; percent: number | null }
  | { state: 'ready'; version: string; notes: string | null }
  | { state: 'error'; message: string };

// --- Platform ---

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface PickPathsOptions {
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
  title?: string;
}

export interface PickSavePathOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

export interface FileDropEvent {
  type: 'over' | 'drop' | 'leave';
  paths: string[];
}

export type WindowTheme = 'light' | 'dark' | null;
