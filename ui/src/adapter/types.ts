// Records exchanged with the back end, as the page sees them. Documents are plain JSON objects;
// the back end reads them leniently, so optional keys may be missing on anything stored.

export interface KeyValue {
  key: string;
  value: string;
  enabled: boolean;
  description?: string;
}

export interface Variable {
  key: string;
  value: string;
  enabled: boolean;
  secret?: boolean;
  description?: string;
}

export interface FormField {
  key: string;
  value: string;
  kind: 'text' | 'file' | string;
  files: string[];
  enabled: boolean;
  contentType?: string;
  description?: string;
}

export type AuthType = 'inherit' | 'none' | 'bearer' | 'basic' | 'apikey' | 'unsupported';

export interface Auth {
  type: AuthType | string;
  bearerToken: string;
  basicUsername: string;
  basicPassword: string;
  apikeyKey: string;
  apikeyValue: string;
  apikeyIn: 'header' | 'query' | string;
  postmanType?: string;
  postmanRaw?: unknown;
}

export interface Scripts {
  prerequest: string;
  test: string;
}

export type BodyMode = 'none' | 'raw' | 'urlencoded' | 'formdata' | 'file' | 'graphql';

export interface Body {
  mode: BodyMode | string;
  raw: string;
  language: 'json' | 'text' | 'xml' | 'html' | 'javascript' | string;
  urlencoded: KeyValue[];
  formdata: FormField[];
  file: string | null;
  graphqlQuery: string;
  graphqlVariables: string;
}

export interface RequestSettings {
  followRedirects: boolean | null;
  strictSsl: boolean | null;
  disableBodyPruning: boolean | null;
  disableCookies: boolean | null;
}

export interface RequestData {
  method: string;
  url: string;
  params: KeyValue[];
  pathVariables: KeyValue[];
  headers: KeyValue[];
  body: Body;
  auth: Auth;
  description: string;
  scripts: Scripts;
  settings: RequestSettings;
  examples: number;
}

export interface FolderData {
  description: string;
  auth: Auth;
  scripts: Scripts;
}

export interface CollectionData {
  description: string;
  auth: Auth;
  variables: Variable[];
  scripts: Scripts;
}

export interface CollectionRecord {
  id: string;
  name: string;
  sort: number;
  data: CollectionData;
}

export type ItemKind = 'folder' | 'request';

export interface ItemSummary {
  id: string;
  collectionId: string;
  parentId: string | null;
  kind: ItemKind;
  name: string;
  sort: number;
  method: string | null;
  url: string | null;
  auth: Auth | null;
}

export interface RequestRecord {
  id: string;
  collectionId: string;
  parentId: string | null;
  name: string;
  data: RequestData;
}

export interface FolderRecord {
  id: string;
  collectionId: string;
  parentId: string | null;
  name: string;
  data: FolderData;
}

export interface EnvironmentRecord {
  id: string;
  name: string;
  isGlobal: boolean;
  sort: number;
  variables: Variable[];
}

export interface Workspace {
  collections: CollectionRecord[];
  items: ItemSummary[];
  environments: EnvironmentRecord[];
}

export interface DuplicateResult {
  id: string;
  items: ItemSummary[];
}

export type NodeKind = 'collection' | 'item';

// --- Sending ---

export interface HeaderPair {
  key: string;
  value: string;
}

export interface MultipartPart {
  name: string;
  value?: string;
  filePath?: string;
  contentType?: string;
}

export type OutBody =
  | { kind: 'none' }
  | { kind: 'text'; text: string }
  | { kind: 'file'; path: string }
  | { kind: 'multipart'; parts: MultipartPart[] };

export interface HttpOptions {
  followRedirects?: boolean;
  maxRedirects?: number;
  verifyTls?: boolean;
  timeoutMs?: number;
  httpVersion?: '1.1' | '2' | 'auto';
  cookies?: boolean;
}

export interface HttpRequest {
  method: string;
  url: string;
  headers?: HeaderPair[];
  body: OutBody;
  options?: HttpOptions;
  execId: string;
}

export interface HistoryInput {
  itemId: string | null;
  name: string | null;
  request: RequestData;
}

export interface Timings {
  dns: number;
  tcp: number;
  tls: number;
  wait: number;
  download: number;
  redirect: number;
  total: number;
}

export interface LogLine {
  kind: 'info' | 'in' | 'out';
  text: string;
}

export type BodyKind = 'json' | 'xml' | 'html' | 'text' | 'image' | 'binary' | 'empty';

export interface JarCounts {
  saved: number;
  removed: number;
}

export interface ResponseMeta {
  execId: string;
  status: number;
  statusText: string;
  httpVersion: string;
  headers: [string, string][];
  url: string;
  remoteAddress: string;
  timings: Timings;
  bodySize: number;
  headersSize: number;
  contentType: string;
  bodyKind: BodyKind;
  charset: string | null;
  redirects: number;
  log: LogLine[];
  logTruncated: boolean;
  historyId: number | null;
  jar: JarCounts | null;
}

export type HttpErrorKind =
  | 'url'
  | 'file'
  | 'internal'
  | 'dns'
  | 'connect'
  | 'tls'
  | 'timeout'
  | 'redirects'
  | 'too_large'
  | 'cancelled'
  | 'network';

/** What a failed send rejects with (every other command rejects with a string). */
export interface HttpError {
  kind: HttpErrorKind | string;
  message: string;
  timings: Timings | null;
  log: LogLine[];
  historyId: number | null;
}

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

// --- Cookies ---

export interface Cookie {
  domain: string;
  includeSubdomains: boolean;
  path: string;
  secure: boolean;
  expires: number;
  name: string;
  value: string;
  httpOnly: boolean;
}

export interface CookieKey {
  domain: string;
  path: string;
  name: string;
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
