// Loads exported Postman collections with Postman's own collection library and checks that what
// the workspace documents say (folder and request names, methods, URLs, headers, bodies, auth,
// collection variables) is what that library reads back.
//
// Usage: node check_postman.mjs <pair.json>...
// Each pair file is {"export": "<path of the exported collection>", "workspace": {name, data,
// items: [{name, kind, data, children}]}} with the workspace's canonical documents, and may name
// the imported file as "original": auth kept as stored must read the same from both files, and
// every auth block of the export must be in the v2.1 list shape.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { isDeepStrictEqual } from 'node:util';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { Collection, ItemGroup } = require('postman-collection');

const failures = [];
let checks = 0;

function expectEqual(where, actual, expected) {
  checks += 1;
  if (!isDeepStrictEqual(actual, expected)) {
    failures.push(`${where}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

// What Postman sends for the URL bar's text: path variables with a value are filled in.
function resolvedUrl(data) {
  const values = new Map((data.pathVariables ?? []).map((row) => [row.key, row.value]));
  const hash = data.url.indexOf('#');
  const beforeHash = hash < 0 ? data.url : data.url.slice(0, hash);
  const query = beforeHash.indexOf('?');
  const address = query < 0 ? beforeHash : beforeHash.slice(0, query);
  const rest = data.url.slice(address.length);
  const scheme = address.indexOf('://');
  const pathStart = address.indexOf('/', scheme < 0 ? 0 : scheme + 3);
  if (pathStart < 0) return data.url;
  const segments = address
    .slice(pathStart + 1)
    .split('/')
    .map((segment) =>
      segment.startsWith(':') && values.get(segment.slice(1))
        ? values.get(segment.slice(1))
        : segment,
    );
  return `${address.slice(0, pathStart + 1)}${segments.join('/')}${rest}`;
}

// Postman rebuilds the query string from its rows ("?b" comes back as "?b=", "&&" as "&"), so the
// query is compared as rows and the rest of the address as text.
function withoutQuery(text) {
  const hash = text.indexOf('#');
  const beforeHash = hash < 0 ? text : text.slice(0, hash);
  const query = beforeHash.indexOf('?');
  return (query < 0 ? beforeHash : beforeHash.slice(0, query)) + (hash < 0 ? '' : text.slice(hash));
}

function rows(list) {
  return list.map((row) => ({
    key: row.key,
    value: row.value ?? '',
    disabled: Boolean(row.disabled),
  }));
}

function documentRows(list) {
  return (list ?? []).map((row) => ({ key: row.key, value: row.value, disabled: !row.enabled }));
}

// Postman writes auth parameters as an array of {key, value}; older files hold an object.
function storedParameters(postmanAuth) {
  const params = postmanAuth[postmanAuth.type];
  if (Array.isArray(params)) return Object.fromEntries(params.map((p) => [p.key, p.value]));
  if (params && typeof params === 'object') return { ...params };
  return {};
}

function expectedAuth(auth, level) {
  switch (auth.type) {
    case 'none':
      return level === 'collection' ? undefined : { type: 'noauth', parameters: {} };
    case 'basic':
      return {
        type: 'basic',
        parameters: { password: auth.basicPassword, username: auth.basicUsername },
      };
    case 'bearer':
      return { type: 'bearer', parameters: { token: auth.bearerToken } };
    case 'apikey':
      return {
        type: 'apikey',
        parameters: { value: auth.apikeyValue, key: auth.apikeyKey, in: auth.apikeyIn },
      };
    case 'unsupported':
      if (!auth.postmanRaw) return undefined;
      return { type: auth.postmanRaw.type, parameters: storedParameters(auth.postmanRaw) };
    default:
      return undefined;
  }
}

function actualAuth(auth) {
  if (!auth) return undefined;
  return { type: auth.type, parameters: auth.parameters().toObject() };
}

function expectedBody(body) {
  switch (body.mode) {
    case 'raw':
      return { mode: 'raw', raw: body.raw, language: body.language };
    case 'urlencoded':
      return { mode: 'urlencoded', urlencoded: documentRows(body.urlencoded) };
    case 'formdata':
      return {
        mode: 'formdata',
        formdata: body.formdata.map((row) => ({
          key: row.key,
          type: row.kind === 'file' ? 'file' : 'text',
          value: row.kind === 'file' ? undefined : row.value,
          src:
            row.kind !== 'file' || row.files.length === 0
              ? undefined
              : row.files.length === 1
                ? row.files[0]
                : row.files,
          disabled: !row.enabled,
        })),
      };
    case 'file':
      return { mode: 'file', src: body.file ?? null };
    case 'graphql':
      return { mode: 'graphql', query: body.graphqlQuery, variables: body.graphqlVariables };
    default:
      return undefined;
  }
}

function actualBody(body) {
  if (!body || !body.mode) return undefined;
  switch (body.mode) {
    case 'raw':
      return { mode: 'raw', raw: body.raw, language: body.options?.raw?.language };
    case 'urlencoded':
      return { mode: 'urlencoded', urlencoded: rows(body.urlencoded.all()) };
    case 'formdata':
      return {
        mode: 'formdata',
        formdata: body.formdata.all().map((row) => {
          const src = Array.isArray(row.src) && row.src.length === 1 ? row.src[0] : row.src;
          return {
            key: row.key,
            type: row.type,
            value: row.type === 'file' ? undefined : (row.value ?? ''),
            src: row.type === 'file' ? (src ?? undefined) : undefined,
            disabled: Boolean(row.disabled),
          };
        }),
      };
    case 'file':
      return { mode: 'file', src: body.file?.src ?? null };
    case 'graphql':
      return { mode: 'graphql', query: body.graphql?.query, variables: body.graphql?.variables };
    default:
      return { mode: body.mode };
  }
}

function checkItems(where, sdkItems, documents) {
  const list = sdkItems.all();
  expectEqual(`${where} item count`, list.length, documents.length);
  documents.forEach((doc, index) => {
    const item = list[index];
    if (!item) return;
    const here = `${where} / ${doc.name}`;
    expectEqual(`${here} name`, item.name, doc.name);
    if (doc.kind === 'folder') {
      expectEqual(`${here} is a folder`, ItemGroup.isItemGroup(item), true);
      expectEqual(`${here} auth`, actualAuth(item.auth), expectedAuth(doc.data.auth, 'folder'));
      checkItems(here, item.items, doc.children);
      return;
    }
    expectEqual(`${here} is a request`, ItemGroup.isItemGroup(item), false);
    const request = item.request;
    expectEqual(`${here} method`, request.method, doc.data.method.toUpperCase());
    expectEqual(
      `${here} url`,
      withoutQuery(request.url.toString()),
      withoutQuery(resolvedUrl(doc.data)),
    );
    expectEqual(`${here} query`, rows(request.url.query.all()), documentRows(doc.data.params));
    expectEqual(`${here} headers`, rows(request.headers.all()), documentRows(doc.data.headers));
    expectEqual(`${here} body`, actualBody(request.body), expectedBody(doc.data.body));
    expectEqual(`${here} auth`, actualAuth(request.auth), expectedAuth(doc.data.auth, 'request'));
  });
}

// The auth kinds whose parameter blocks the v2.1 format writes as lists of {key, value, type}.
const AUTH_KINDS = new Set([
  'apikey',
  'asap',
  'awsv4',
  'basic',
  'bearer',
  'digest',
  'edgegrid',
  'hawk',
  'jwt',
  'ntlm',
  'oauth1',
  'oauth2',
]);

// Walks the whole exported JSON, saved examples included, and checks every auth object's blocks.
function checkAuthShapes(where, value) {
  if (Array.isArray(value)) {
    value.forEach((element, index) => checkAuthShapes(`${where}[${index}]`, element));
    return;
  }
  if (!value || typeof value !== 'object') return;
  for (const [key, member] of Object.entries(value)) {
    const here = `${where}.${key}`;
    if (key === 'auth' && member && typeof member === 'object' && typeof member.type === 'string') {
      for (const [kind, block] of Object.entries(member)) {
        if (kind === 'type' || kind === 'noauth') continue;
        if (!AUTH_KINDS.has(kind) && kind !== member.type) continue;
        expectEqual(
          `${here}.${kind} is a list of {key}`,
          Array.isArray(block) && block.every((p) => p && typeof p.key === 'string'),
          true,
        );
      }
    }
    checkAuthShapes(here, member);
  }
}

// The original as the importer sees it: elements that are neither folders nor requests are
// skipped there, so they are dropped here to keep both trees in step.
function importedShape(items) {
  if (!Array.isArray(items)) return [];
  return items
    .filter((el) => el && typeof el === 'object' && !Array.isArray(el))
    .filter((el) => Array.isArray(el.item) || 'request' in el)
    .map((el) => (Array.isArray(el.item) ? { ...el, item: importedShape(el.item) } : el));
}

// Auth the workspace rewrites from its own fields may lose v2.0 helper keys; every other kind is
// kept as stored and must read the same from the original and the export.
const REWRITTEN = new Set(['basic', 'bearer', 'apikey', 'noauth']);

function expectSameStoredAuth(where, fromExport, fromOriginal) {
  if (!fromOriginal || REWRITTEN.has(fromOriginal.type)) return;
  expectEqual(`${where} auth as in the original`, actualAuth(fromExport), actualAuth(fromOriginal));
}

function compareWithOriginal(where, exportItems, originalItems) {
  const exported = exportItems.all();
  const original = originalItems.all();
  expectEqual(`${where} item count as in the original`, exported.length, original.length);
  original.forEach((source, index) => {
    const item = exported[index];
    if (!item) return;
    const here = `${where} / ${source.name}`;
    if (ItemGroup.isItemGroup(source)) {
      expectSameStoredAuth(here, item.auth, source.auth);
      compareWithOriginal(here, item.items, source.items);
      return;
    }
    expectSameStoredAuth(here, item.request.auth, source.request.auth);
    const examples = source.responses.all();
    const exportedExamples = item.responses.all();
    expectEqual(`${here} examples`, exportedExamples.length, examples.length);
    examples.forEach((example, n) => {
      const from = example.originalRequest?.auth;
      if (!from) return;
      expectEqual(
        `${here} example ${n} auth as in the original`,
        actualAuth(exportedExamples[n]?.originalRequest?.auth),
        actualAuth(from),
      );
    });
  });
}

for (const pairPath of process.argv.slice(2)) {
  const pair = JSON.parse(readFileSync(pairPath, 'utf8'));
  const exported = JSON.parse(readFileSync(pair.export, 'utf8'));
  const workspace = pair.workspace;
  const collection = new Collection(exported);
  const where = workspace.name;
  expectEqual(`${where} name`, collection.name, workspace.name);
  expectEqual(
    `${where} schema`,
    exported.info.schema,
    'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
  );
  expectEqual(
    `${where} auth`,
    actualAuth(collection.auth),
    expectedAuth(workspace.data.auth, 'collection'),
  );
  expectEqual(
    `${where} variables`,
    collection.variables
      .all()
      .map((v) => ({ key: v.key, value: v.value ?? '', disabled: Boolean(v.disabled) })),
    documentRows(workspace.data.variables),
  );
  checkItems(where, collection.items, workspace.items);
  checkAuthShapes(where, exported);
  if (pair.original) {
    const source = JSON.parse(readFileSync(pair.original, 'utf8'));
    const original = new Collection({ ...source, item: importedShape(source.item) });
    expectSameStoredAuth(where, collection.auth, original.auth);
    compareWithOriginal(where, collection.items, original.items);
  }
}

for (const failure of failures) console.error(failure);
console.log(`${checks - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length === 0 && checks > 0 ? 0 : 1);
