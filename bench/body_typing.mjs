// Typing into the middle of a large JSON body in our code editor, in headless Chromium: a 1 MiB
// body on one line (the way a minified body is pasted or imported) and, as the control, a 3 MiB
// body on many lines. Inside a string value the keys are letters, then a `"` (which ends the string
// early, so everything after it reads the other way round), more letters, then the closing `"`
// (which makes the structure whole again), and two more letters. After each key the bench waits
// until the editor's parser has stopped, so each key is charged with the parse work it caused.
// Per key it prints, from the browser's trace, the longest main-thread task's wall-clock and CPU
// time against a 50 ms budget, what that task was doing, the CPU of all the key's tasks, and the
// time until the parser stopped; then the worst of each key over the rounds.
//   node bench/body_typing.mjs [rounds] [line|lines]
// The pages are built from the current sources and served from 127.0.0.1.
import { launchBrowser } from '../tests/e2e/browser.mjs';
import { buildWidgetsPage, serveDir } from '../tests/e2e/widgetsPage.mjs';
import { topLevelTasks } from './page.mjs';

const ROUNDS = Number(process.argv[2] ?? 3);
const ONLY = process.argv[3];
const BUDGET_MS = 50;
const KEYS = [...'abc"def"gh'];
const SHAPES = [
  { name: 'line', label: '1 MiB on one line', bytes: 1024 * 1024, refs: 700 },
  { name: 'lines', label: '3 MiB on many lines', bytes: 3 * 1024 * 1024, refs: 2000 },
].filter((s) => !ONLY || s.name === ONLY);

async function measure(browser, url, shape) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  try {
    await page.goto(
      `${url}/bench.html?mode=ours&shape=${shape.name}&bytes=${shape.bytes}&refs=${shape.refs}`,
    );
    await page.waitForSelector('.cm-content .cm-line', { timeout: 60_000 });
    // The caret goes inside a string value in the middle of the body, after its first three
    // characters.
    const caret = await page.evaluate(() => {
      const editor = window.__benchEditor;
      const doc = editor.view().state.doc;
      const mid = doc.length >> 1;
      const at = mid + doc.sliceString(mid, mid + 1000).indexOf('"Person ') + 4;
      editor.setCaret(at);
      return at;
    });
    await page.waitForFunction(() => window.__benchEditor.stopped(), null, { timeout: 120_000 });
    await browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel', 'v8'] });
    const keys = [];
    for (const [i, ch] of KEYS.entries()) {
      await page.evaluate((i) => console.timeStamp(`key-${i}`), i);
      const start = Date.now();
      await page.keyboard.type(ch);
      await page.waitForFunction(() => window.__benchEditor.stopped(), null, {
        timeout: 120_000,
      });
      const parsed = await page.evaluate(() => window.__benchEditor.parsed());
      keys.push({ key: ch, settle: Date.now() - start, parsed });
    }
    await page.evaluate(() => console.timeStamp('keys-end'));
    const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
    const typed = await page.evaluate(
      ({ at, text }) => window.__benchEditor.view().state.doc.sliceString(at, at + text.length),
      { at: caret, text: KEYS.join('') },
    );
    if (typed !== KEYS.join('')) throw new Error(`${shape.name}: typed text reads ${typed}`);
    return keyTasks(trace, keys);
  } finally {
    await page.close();
  }
}

// What a task was busy with, from the trace events inside it.
const KINDS = [
  ['FireIdleCallback', 'idle-time parse'],
  ['EventDispatch', 'input event'],
  ['TimerFire', 'timer'],
  ['FireAnimationFrame', 'animation frame'],
  ['MajorGC', 'major GC'],
  ['Layout', 'layout'],
  ['EvaluateScript', 'script'],
];

function keyTasks(trace, keys) {
  const events = trace.traceEvents ?? trace;
  const main = new Set();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      main.add(`${e.pid}:${e.tid}`);
  }
  const onMain = (e) => main.has(`${e.pid}:${e.tid}`);
  const stamps = keys.map(
    (_, i) =>
      events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === `key-${i}`)?.ts,
  );
  stamps.push(
    events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'keys-end')?.ts,
  );
  const tasks = topLevelTasks(events, onMain);
  const inner = events.filter((e) => e.ph === 'X' && onMain(e));
  const kind = (task) => {
    const inside = inner.filter((e) => e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur);
    const names = new Set(inside.map((e) => e.name));
    const found = KINDS.filter(([name]) => names.has(name)).map(([, label]) => label);
    const gc = inside
      .filter((e) => e.name === 'MajorGC' || e.name === 'MinorGC' || e.name === 'V8.GC_SCAVENGER')
      .reduce((sum, e) => sum + e.dur / 1000, 0);
    return `${found.join('+') || 'other'}${gc >= 1 ? ` (GC ${gc.toFixed(0)} ms)` : ''}`;
  };
  return keys.map((k, i) => {
    const own = tasks.filter((e) => e.ts >= stamps[i] && e.ts < stamps[i + 1]);
    let longest = null;
    for (const e of own) if (!longest || e.dur > longest.dur) longest = e;
    const cpu = (e) => (e.tdur ?? e.dur) / 1000;
    return {
      ...k,
      wall: longest ? longest.dur / 1000 : 0,
      cpu: own.reduce((m, e) => Math.max(m, cpu(e)), 0),
      total: own.reduce((s, e) => s + cpu(e), 0),
      kind: longest ? kind(longest) : '-',
    };
  });
}

const fmt = (n) => n.toFixed(1).padStart(7);

const dir = await buildWidgetsPage();
const server = await serveDir(dir);
const browser = await launchBrowser();
const results = new Map();
try {
  for (const shape of SHAPES) {
    // One throwaway page warms the disk cache and the compiler.
    await measure(browser, server.url, shape);
    const rounds = [];
    for (let round = 0; round < ROUNDS; round++)
      rounds.push(await measure(browser, server.url, shape));
    results.set(shape, rounds);
  }
} finally {
  await browser.close();
  await server.close();
}

for (const [shape, rounds] of results) {
  console.log(
    `\n${shape.label}, typing ${JSON.stringify(KEYS.join(''))} inside a string in its middle; ${ROUNDS} rounds, budget ${BUDGET_MS} ms per task`,
  );
  console.log(
    'round key  longest task: wall    CPU | CPU of all its tasks | until parser stopped | tree to end | longest task was',
  );
  rounds.forEach((keys, r) =>
    keys.forEach((k) =>
      console.log(
        `${String(r + 1).padStart(5)}  ${k.key}  ${' '.repeat(12)}${fmt(k.wall)} ${fmt(k.cpu)} | ${fmt(k.total)}${' '.repeat(14)}| ${fmt(k.settle)}${' '.repeat(14)}| ${k.parsed ? 'yes' : 'no '}         | ${k.kind}`,
      ),
    ),
  );
  console.log('worst of the rounds per key:');
  KEYS.forEach((key, i) => {
    const all = rounds.map((keys) => keys[i]);
    const wall = Math.max(...all.map((k) => k.wall));
    const cpu = Math.max(...all.map((k) => k.cpu));
    const total = Math.max(...all.map((k) => k.total));
    const verdict = wall <= BUDGET_MS ? 'within' : 'OVER';
    console.log(
      `  key ${i + 1} ${JSON.stringify(key)}: longest task ${wall.toFixed(1)} ms wall, ${cpu.toFixed(1)} ms CPU (${(wall / BUDGET_MS).toFixed(2)} of the budget: ${verdict}); CPU of the key's work ${total.toFixed(1)} ms`,
    );
  });
}
