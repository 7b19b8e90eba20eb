// Shapes the page shares with the back end. Documents are plain JSON objects; every key of a
// document may be missing when it arrives, the constructors and `normalizeRequest` fill them in.

/** Query parameter, path variable, header or URL-encoded body row. */
export interface KeyValue {
  key: string;
  value: string;
  enabled: boolean;
  description?: string;
}

/** Collection, environment or globals variable row. */
export interface Variable {
  key: string;
  value: string;
  enabled: boolean;
  secret?: boolean;
  description?: string;
}

export type FormFieldKind = 'text' | 'file';

/** Row of a multipart body. */
export interface FormField {
  key: string;
  value: string;
  kind: FormFieldKind | string;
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
export type RawLanguage = 'json' | 'text' | 'xml' | 'html' | 'javascript';

export interface Body {
  mode: BodyMode | string;
  raw: string;
  language: RawLanguage | string;
  urlencoded: KeyValue[];
  formdata: FormField[];
  file: string | null;
  graphqlQuery: string;
  graphqlVariables: string;
}

/** Per-request overrides; null or missing means "use the application setting". */
export interface RequestSettings {
  followRedirects?: boolean | null;
  strictSsl?: boolean | null;
  disableBodyPruning?: boolean | null;
  disableCookies?: boolean | null;
}

/** The request document (`RequestData`). */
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

// ---- Records exchanged with the back end ----

export interface CollectionRecord {
  id: string;
  name: string;
  sort: number;
  data: CollectionData;
}

export type ItemKind = 'folder' | 'request';

/** Lightweight view of a folder or request, enough for the tree, search and auth inheritance. */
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

/** Cookie as the back end's jar holds it; `expires` in seconds, 0 for a session cookie. */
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

// ---- The outgoing request as `send_request` takes it ----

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

export type HttpVersion = '1.1' | '2' | 'auto';

export interface HttpOptions {
  followRedirects: boolean;
  maxRedirects: number;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: HttpVersion | string;
  cookies: boolean;
}

export interface HttpRequest {
  method: string;
  url: string;
  headers: HeaderPair[];
  body: OutBody;
  options: HttpOptions;
  /** Added by the sender just before `send_request`. */
  execId?: string;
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
  kind: 'info' | 'in' | 'out' | string;
  text: string;
}

export type BodyKind = 'json' | 'xml' | 'html' | 'text' | 'image' | 'binary' | 'empty';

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
  bodyKind: BodyKind | string;
  charset: string | null;
  redirects: number;
  log: LogLine[];
  logTruncated: boolean;
  historyId: number | null;
  jar: { saved: number; removed: number } | null;
}

export interface HttpError {
  kind: string;
  message: string;
  timings: Timings | null;
  log: LogLine[];
  historyId: number | null;
}
