// Checks scripts/embed-assets.mjs by compiling what it generates and reading the bytes back.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const script = join(root, 'scripts', 'embed-assets.mjs');
const work = mkdtempSync(join(tmpdir(), 'qd-embed-'));
process.once('exit', () => rmSync(work, { recursive: true, force: true }));

// The declarations the back end compiles against; the repository's header when it is there.
const CONTRACT_HEADER = `#pragma once
#include <cstddef>
namespace qd {
struct Asset { const char* path; const char* mime; const unsigned char* data; std::size_t size; };
extern const Asset kAssets[];
extern const std::size_t kAssetCount;
extern const char* const kThemeScriptHash;
}
`;

function includeDir() {
  if (existsSync(join(root, 'src', 'lib', 'assets.h'))) return join(root, 'src');
  const dir = join(work, 'include');
  mkdirSync(join(dir, 'lib'), { recursive: true });
  writeFileSync(join(dir, 'lib', 'assets.h'), CONTRACT_HEADER);
  return dir;
}

function makeDist(name, files) {
  const dir = join(work, name);
  for (const [path, content] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, path)), { recursive: true });
    writeFileSync(join(dir, path), content);
  }
  return dir;
}

function embed(dist, out) {
  return spawnSync(process.execPath, [script, dist, out], { encoding: 'utf8' });
}

const THEME = "\n  (function(){document.documentElement.dataset.theme='dark'})();\n";
const HTML = `<!doctype html><html><head><title>Quenderby</title><script>${THEME}</script>
<script type="module" crossorigin src="/assets/index-a1.js"></script></head>
<body><div id="root"></div></body></html>`;

// Every byte value, plus the sequences a careless escaper breaks: a hex-looking digit after an
// escape, quotes, backslashes, trigraph look-alikes and a NUL in the middle.
const TRICKY = Buffer.concat([
  Buffer.from(Array.from({ length: 256 }, (_, i) => i)),
  Buffer.from('\x01' + '7" \\ ??= ??/ \0 9\u00e9\u2603 end', 'utf8'),
]);

test(
  'embed-assets: compiled assets give back every file byte for byte, with mime types and the script hash',
  () => {
    const dist = makeDist('dist-ok', {
      'index.html': HTML,
      'assets/index-a1.js': 'console.log("hi");\n',
      'assets/style-b2.css': 'body{color:red}',
      'assets/blob.bin': TRICKY,
      'assets/empty.svg': '',
    });
    const cpp = join(work, 'gen', 'assets.cpp');
    const r = embed(dist, cpp);
    assert.equal(r.status, 0, r.stderr);

    const main = join(work, 'dump.cpp');
    writeFileSync(
      main,
      `#include "lib/assets.h"
#include <cstdio>
int main() {
  std::printf("%s\\n", qd::kThemeScriptHash);
  for (std::size_t i = 0; i < qd::kAssetCount; ++i) {
    const qd::Asset& a = qd::kAssets[i];
    std::printf("%s|%s|%zu|", a.path, a.mime, a.size);
    for (std::size_t j = 0; j < a.size; ++j) std::printf("%02x", a.data[j]);
    std::printf("\\n");
  }
}
`,
    );
    const exe = join(work, 'dump');
    execFileSync('g++', [
      '-std=c++20',
      '-Wall',
      '-Wextra',
      '-Werror',
      '-I',
      includeDir(),
      main,
      cpp,
      '-o',
      exe,
    ]);
    const lines = execFileSync(exe, { encoding: 'utf8' }).trim().split('\n');

    const expectedHash = 'sha256-' + createHash('sha256').update(THEME, 'utf8').digest('base64');
    assert.equal(lines[0], expectedHash);
    const rows = lines.slice(1).map((l) => l.split('|'));
    assert.deepEqual(
      rows.map(([path, mime, size]) => [path, mime, Number(size)]),
      [
        ['/assets/blob.bin', 'application/octet-stream', TRICKY.length],
        ['/assets/empty.svg', 'image/svg+xml', 0],
        ['/assets/index-a1.js', 'text/javascript; charset=utf-8', 19],
        ['/assets/style-b2.css', 'text/css; charset=utf-8', 15],
        ['/index.html', 'text/html; charset=utf-8', Buffer.byteLength(HTML)],
      ],
    );
    assert.equal(rows[0][3], TRICKY.toString('hex'));
    assert.equal(rows[4][3], Buffer.from(HTML).toString('hex'));
  },
  { serve: false },
);

test(
  'embed-assets: an unchanged page leaves the generated file untouched',
  () => {
    const dist = makeDist('dist-same', { 'index.html': HTML });
    const cpp = join(work, 'same.cpp');
    assert.equal(embed(dist, cpp).status, 0);
    const first = statSync(cpp).mtimeMs;
    const before = readFileSync(cpp, 'utf8');
    // Let the clock move so a rewrite would show in the modification time.
    const until = Date.now() + 20;
    while (Date.now() < until);
    const r = embed(dist, cpp);
    assert.equal(r.status, 0);
    assert.match(r.stdout, /unchanged/);
    assert.equal(statSync(cpp).mtimeMs, first);
    assert.equal(readFileSync(cpp, 'utf8'), before);

    writeFileSync(join(dist, 'index.html'), HTML.replace('Quenderby', 'Quenderby!'));
    assert.match(embed(dist, cpp).stdout, /written/);
    assert.notEqual(readFileSync(cpp, 'utf8'), before);
  },
  { serve: false },
);

test(
  'embed-assets: a page that breaks the script rules fails loudly and writes nothing',
  () => {
    const cases = [
      ['no host document', { 'assets/a.js': 'x' }, /index\.html is missing/],
      ['no inline script', { 'index.html': '<script src="/a.js"></script>' }, /found 0/],
      [
        'two inline scripts',
        { 'index.html': `<script>${THEME}</script><SCRIPT type="module">x()</SCRIPT>` },
        /found 2/,
      ],
    ];
    for (const [name, files, message] of cases) {
      const dist = makeDist(`dist-bad-${cases.findIndex((c) => c[0] === name)}`, files);
      const cpp = join(work, `bad-${name.replaceAll(' ', '-')}.cpp`);
      const r = embed(dist, cpp);
      assert.notEqual(r.status, 0, name);
      assert.match(r.stderr, message, name);
      assert.equal(existsSync(cpp), false, name);
    }
    assert.notEqual(embed(join(work, 'nowhere'), join(work, 'x.cpp')).status, 0);
  },
  { serve: false },
);
