// Typing 100 characters into a 3 MiB JSON body holding 2,000 {{variable}} references, in headless
// Chromium: our code editor (variable marks, tooltip and completion, theme, change reporting
// through React) against the stock CodeMirror editor with the same built-in features and none of
// ours. Reports per side the keystroke-to-paint times and the longest main-thread task (from the
// browser's trace), both against a 16 ms frame budget, the main thread's CPU time per key, and
// the ratios of ours to the stock one.
//   node bench/editor_typing.mjs [rounds]
// The pages are built from the current sources and served from 127.0.0.1.
import { launchBrowser } from '../tests/e2e/browser.mjs';
import { buildWidgetsPage, serveDir } from '../tests/e2e/widgetsPage.mjs';
import { mainThreadTasks } from './page.mjs';

const ROUNDS = Number(process.argv[2] ?? 3);
const TEXT = 'abcdefghij'.repeat(10);
const BUDGET_MS = 16;
// Keys are sent one at a time with this gap, so every keystroke has a frame of its own.
const GAP_MS = 40;

async function measure(browser, url, mode) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  try {
    await page.goto(`${url}/bench.html?mode=${mode}`);
    await page.waitForSelector('.cm-content .cm-line', { timeout: 60_000 });
    const info = await page.evaluate(() => window.__benchInfo);
    // Caret at the end of a line in the middle of the first screen, where marks are drawn.
    const line = page.locator('.cm-line').nth(12);
    await line.click();
    await page.keyboard.press('End');
    await page.evaluate(() => {
      const latencies = [];
      window.__latencies = latencies;
      document.addEventListener(
        'keydown',
        (e) => {
          const start = e.timeStamp;
          // The frame after the key's handlers: a task posted from its animation frame callback
          // runs once that frame has been painted.
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => latencies.push(performance.now() - start);
            channel.port2.postMessage(0);
          });
        },
        true,
      );
    });
    await page.waitForTimeout(300);
    await browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel'] });
    for (const [i, ch] of [...TEXT].entries()) {
      // The first key also compiles the editing code of the page: its tasks are told apart.
      if (i === 1) await page.evaluate(() => console.timeStamp('second-key'));
      await page.keyboard.type(ch);
      await page.waitForTimeout(GAP_MS);
    }
    await page.evaluate(() => console.timeStamp('typing-end'));
    // Long enough for a large editor to hand its text over once typing has paused.
    await page.waitForTimeout(800);
    const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
    const latencies = await page.evaluate(() => window.__latencies);
    const typed = await page.evaluate(
      (text) => document.querySelector('.cm-content').textContent.includes(text),
      TEXT.slice(-20),
    );
    if (!typed) throw new Error(`${mode}: the typed text is not in the editor`);
    return { info, latencies, ...typingTasks(trace) };
  } finally {
    await page.close();
  }
}

/**
 * Durations in ms of the renderer main thread's tasks while typing (`tasks`; `laterTasks` from
 * the second key on) and in the quiet time after the last key (`after`), split at the page's time
 * stamps, and the main thread's own CPU time of each task while typing (`threadTimes`, summed in
 * `cpu`): on a loaded machine the wall-clock figures take in whatever else runs, the thread's own
 * time much less so. A task of one name inside a task of the other is counted once.
 */
function typingTasks(trace) {
  const events = trace.traceEvents ?? trace;
  const stamp = (message) =>
    events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === message)?.ts;
  const split = stamp('typing-end') ?? Infinity;
  const second = stamp('second-key') ?? -Infinity;
  const tasks = mainThreadTasks(events);
  const typing = tasks.filter((e) => e.ts < split);
  return {
    tasks: typing.map((e) => e.dur / 1000),
    threadTimes: typing.map((e) => (e.tdur ?? e.dur) / 1000),
    laterTasks: typing.filter((e) => e.ts >= second).map((e) => e.dur / 1000),
    cpu: typing.reduce((sum, e) => sum + (e.tdur ?? e.dur) / 1000, 0),
    after: tasks.filter((e) => e.ts >= split).map((e) => e.dur / 1000),
  };
}

const max = (xs) => xs.reduce((a, b) => Math.max(a, b), 0);
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))] ?? 0;
};
const fmt = (n) => n.toFixed(1).padStart(6);

const dir = await buildWidgetsPage();
const server = await serveDir(dir);
const browser = await launchBrowser();
const results = { bare: [], ours: [] };
try {
  // One throwaway page warms the disk cache and the compiler for both.
  await measure(browser, server.url, 'bare');
  for (let round = 0; round < ROUNDS; round++) {
    for (const mode of ['bare', 'ours'])
      results[mode].push(await measure(browser, server.url, mode));
  }
} finally {
  await browser.close();
  await server.close();
}

const info = results.ours[0].info;
console.log(
  `Typing ${TEXT.length} characters into ${(info.bytes / 1048576).toFixed(2)} MiB of JSON with ${info.references} references, ${ROUNDS} rounds each, budget ${BUDGET_MS} ms`,
);
console.log(
  'side   round  key→paint p50   p95   max | longest task  (CPU)  keys 2+  tasks>16ms  CPU/key | after typing: longest task',
);
const summary = {};
const median = (xs) => quantile(xs, 0.5);
for (const mode of ['bare', 'ours']) {
  const rows = results[mode].map((r) => ({
    p50: quantile(r.latencies, 0.5),
    p95: quantile(r.latencies, 0.95),
    max: max(r.latencies),
    task: max(r.tasks),
    taskCpu: max(r.threadTimes),
    later: max(r.laterTasks),
    over: r.tasks.filter((d) => d > BUDGET_MS).length,
    cpu: r.cpu / TEXT.length,
    after: max(r.after),
  }));
  rows.forEach((r, i) =>
    console.log(
      `${mode.padEnd(6)} ${String(i + 1).padStart(5)}  ${fmt(r.p50)} ${fmt(r.p95)} ${fmt(r.max)} | ${fmt(r.task)} ${fmt(r.taskCpu)}  ${fmt(r.later)}  ${String(r.over).padStart(10)}  ${fmt(r.cpu)} | ${fmt(r.after)}`,
    ),
  );
  // The median round of each measure: one slow round on a shared machine does not decide.
  summary[mode] = Object.fromEntries(
    Object.keys(rows[0]).map((key) => [key, median(rows.map((r) => r[key]))]),
  );
}
const { bare, ours } = summary;
const TARGET = 1.2;
const line = (name, a, b, unit = ' ms', target = true) => {
  const r = b > 0 ? a / b : NaN;
  const verdict = !target
    ? ''
    : Number.isNaN(r)
      ? ''
      : r <= TARGET
        ? `  (target <= ${TARGET}x: meets)`
        : `  (target <= ${TARGET}x: misses)`;
  console.log(
    `  ${name.padEnd(44)} ours ${a.toFixed(1).padStart(6)}${unit} / stock ${b.toFixed(1).padStart(6)}${unit} = ${Number.isNaN(r) ? 'n/a' : r.toFixed(2) + 'x'}${verdict}`,
  );
};
console.log('median of rounds, ours against the stock editor:');
line('longest main-thread task while typing', ours.task, bare.task);
line("  the same in the thread's own CPU time", ours.taskCpu, bare.taskCpu);
line('  the same from the second key on', ours.later, bare.later, ' ms', false);
line('longest key→paint', ours.max, bare.max);
line('key→paint p95', ours.p95, bare.p95, ' ms', false);
line(`tasks over ${BUDGET_MS} ms`, ours.over, bare.over, '   ', false);
line('main-thread CPU per key', ours.cpu, bare.cpu, ' ms', false);
line('longest task after typing (text handed over)', ours.after, bare.after, ' ms', false);
