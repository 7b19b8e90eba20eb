// Compares the requests (method and path) that importing an OpenAPI description gives with those
// openapi-to-postmanv2 makes from the same file, for every description of @readme/oas-examples
// and our own fixtures. Prints one line per file and the differences.
//
// Usage: node bench/openapi_fidelity.mjs <quenderby binary>
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServe } from './serve_client.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'peers/package.json'));
const Converter = require('openapi-to-postmanv2');

const binary = process.argv[2];
if (!binary) throw new Error('usage: node bench/openapi_fidelity.mjs <quenderby binary>');

function descriptions() {
  const examples = join(here, 'peers/node_modules/@readme/oas-examples');
  const files = [];
  for (const version of ['2.0', '3.0', '3.1']) {
    for (const format of ['json', 'yaml']) {
      const folder = join(examples, version, format);
      // One format of each description: YAML for most, JSON for a few, so both readers are used.
      for (const name of readdirSync(folder).sort()) {
        const yamlPick = /^(petstore|star-trek|train-travel|parameters-style)\./.test(name);
        if ((format === 'json') !== !yamlPick) files.push(join(folder, name));
      }
    }
  }
  const fixtures = join(here, '../tests/fixtures/openapi');
  for (const name of readdirSync(fixtures).sort()) files.push(join(fixtures, name));
  return files;
}

// "{{baseUrl}}/pets/:id?x=1" and "https://host/pets/:id" both become "/pets/:id"; a parameter
// that shares its segment ("{{name}}.json" of the peer) is written ":name" as well.
function pathOf(url) {
  let text = url.split(/[?#]/)[0];
  text = text.replace(/^\{\{[^}]*\}\}/, '').replace(/^[a-z]+:\/\/[^/]*/i, '');
  text = text.replace(/\{\{([^}]*)\}\}/g, ':$1');
  return text === '' ? '/' : text;
}

function peerRequests(text) {
  return new Promise((resolve) => {
    Converter.convert(
      { type: 'string', data: text },
      { folderStrategy: 'Tags' },
      (error, result) => {
        if (error || !result.result) {
          resolve({ error: error ? String(error) : result.reason });
          return;
        }
        const out = [];
        const walk = (items) => {
          for (const item of items ?? []) {
            if (item.item) walk(item.item);
            else if (item.request) {
              const url = item.request.url;
              const path = pathOf(
                typeof url === 'string' ? url : (url.raw ?? '/' + (url.path ?? []).join('/')),
              );
              out.push(`${item.request.method.toUpperCase()} ${path}`);
            }
          }
        };
        walk(result.output[0].data.item);
        resolve({ requests: out });
      },
    );
  });
}

function oursFrom(workspace, collectionId) {
  return workspace.items
    .filter((item) => item.collectionId === collectionId && item.kind === 'request')
    .map((item) => `${item.method} ${pathOf(item.url)}`);
}

// The peer files an operation with several tags once under each; the requests are compared as
// sets, and such copies are counted on their own.
function copies(list) {
  return list.length - new Set(list).size;
}

function difference(a, b) {
  const left = new Map();
  for (const x of b) left.set(x, (left.get(x) ?? 0) + 1);
  const out = [];
  for (const x of a) {
    if (left.get(x)) left.set(x, left.get(x) - 1);
    else out.push(x);
  }
  return out;
}

const serve = await startServe(binary);
let same = 0;
let total = 0;
const differences = [];
try {
  for (const file of descriptions()) {
    total += 1;
    const short = file.replace(/.*oas-examples\//, '').replace(/.*tests\/fixtures\//, 'fixtures/');
    const peer = await peerRequests(readFileSync(file, 'utf8'));
    const report = await serve.call('import_paths', { paths: [file] });
    if (report.collections.length !== 1) {
      differences.push(`${short}: we imported no collection: ${JSON.stringify(report.skipped)}`);
      continue;
    }
    const workspace = await serve.call('load_workspace');
    const ours = oursFrom(workspace, report.collections[0].id);
    if (peer.error) {
      differences.push(
        `${short}: the peer failed (${peer.error}); we made ${ours.length} requests`,
      );
      continue;
    }
    const onlyOurs = difference([...new Set(ours)], [...new Set(peer.requests)]);
    const onlyPeer = difference([...new Set(peer.requests)], [...new Set(ours)]);
    const peerCopies = copies(peer.requests);
    if (peerCopies > 0)
      console.log(`      ${short}: the peer repeats ${peerCopies} request(s) under a second tag`);
    if (onlyOurs.length === 0 && onlyPeer.length === 0) {
      same += 1;
      console.log(`same  ${short}: ${ours.length} requests`);
    } else {
      console.log(`diff  ${short}: ours ${ours.length}, peer ${peer.requests.length}`);
      differences.push(
        `${short}:\n    only ours: ${onlyOurs.join(', ') || '-'}\n    only peer: ${onlyPeer.join(', ') || '-'}`,
      );
    }
  }
} finally {
  await serve.stop();
}
console.log(`\n${same} of ${total} descriptions give the same requests.`);
for (const line of differences) console.log(line);
