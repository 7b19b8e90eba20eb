// Measuring kit for the page's benchmarks: a served page in Debian's Chromium, its long tasks,
// the time from an action to a condition, its memory, and a line per measure with its ratio to
// a budget. Everything runs on loopback against a `quenderby --serve` with a temporary data
// directory.
//
//   import { openServedPage, recordLongTasks, timeTo, pageMemory, report } from './page.mjs';
import { resolve } from 'node:path';
import { launchBrowser } from '../tests/e2e/browser.mjs';
import { startServer } from '../tests/e2e/server.mjs';

/**
 * Starts the server and a browser page on it (not navigated; call `open()`). `close()` ends
 * both; call it in a `finally`. With `{ longTasksFromStart: true }` the long-task recorder is
 * installed before the page's own script runs, so boot is covered.
 */
export async function openServedPage(binary, { viewport = { width: 1360, height: 860 } } = {}) {
  const server = await startServer(resolve(binary));
  let browser;
  try {
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    await page.addInitScript(installRecorder);
    return {
      server,
      browser,
      page,
      /** Navigates and waits for the frame; resolves to the milliseconds from navigation start. */
      async open() {
        await page.goto(server.url);
        await page.waitForFunction(
          () => window.__qd && document.querySelector('#root > .app'),
          null,
          {
            timeout: 60_000,
          },
        );
        return page.evaluate(() => performance.now());
      },
      async close() {
        await browser.close().catch(() => {});
        await server.stop();
      },
    };
  } catch (error) {
    await browser?.close().catch(() => {});
    await server.stop();
    throw error;
  }
}

// Runs inside the page before any of its scripts: long tasks (50 ms and more, Chromium's
// threshold) are kept from the start in window.__pageBench.
function installRecorder() {
  const bench = (window.__pageBench = { tasks: [], mark: 0 });
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        bench.tasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch {
    // No long-task support: every phase then reports none.
  }
}

/**
 * Starts a phase of long-task recording; `take()` answers the tasks since then: count, longest
 * and total milliseconds.
 */
export async function recordLongTasks(page) {
  const since = await page.evaluate(() => performance.now());
  return {
    async take() {
      // Let the observer deliver what the last frame produced.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      return page.evaluate((from) => {
        const tasks = (window.__pageBench?.tasks ?? []).filter((t) => t.start + t.duration >= from);
        return {
          count: tasks.length,
          longest: tasks.reduce((m, t) => Math.max(m, t.duration), 0),
          total: tasks.reduce((s, t) => s + t.duration, 0),
        };
      }, since);
    },
  };
}

// A task of the scheduler; older Chromium names it RunTask.
const TASK_NAMES = new Set(['ThreadControllerImpl::RunTask', 'RunTask']);

/**
 * Starts a trace of the browser; `take()` ends it and answers the page's main-thread tasks by the
 * thread's own CPU time: count over 50 ms, longest and total milliseconds. On a loaded machine a
 * task's wall-clock length takes in whatever else ran meanwhile, its CPU time much less so. A
 * task of one name inside a task of the other is counted once.
 */
export async function recordMainThreadCpu(browser, page) {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel'] });
  return {
    async take() {
      const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
      const cpu = mainThreadTasks(trace.traceEvents ?? trace).map((e) => (e.tdur ?? e.dur) / 1000);
      return {
        count: cpu.filter((ms) => ms >= 50).length,
        longest: cpu.reduce((a, b) => Math.max(a, b), 0),
        total: cpu.reduce((a, b) => a + b, 0),
      };
    },
  };
}

// What the scheduler runs once a task is done: promise reactions and mutation observers (an editor
// reading the text just typed). It is part of that task, but the lighter trace categories record
// it beside the task instead of inside it.
const CHECKPOINT = 'BlinkScheduler_PerformMicrotaskCheckpoint';

/**
 * The scheduler's tasks among a trace's `events` that `keep` admits, in time order, each with
 * the microtask checkpoint that followed it on its thread. A task of one name inside a task of
 * the other is counted once.
 */
export function topLevelTasks(events, keep) {
  const tasks = [];
  const latest = new Map();
  for (const e of events
    .filter((e) => e.ph === 'X' && (TASK_NAMES.has(e.name) || e.name === CHECKPOINT) && keep(e))
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
    const thread = `${e.pid}:${e.tid}`;
    const at = latest.get(thread);
    const outer = at === undefined ? null : tasks[at];
    if (outer && e.ts + e.dur <= outer.ts + outer.dur) continue;
    if (e.name === CHECKPOINT && outer) {
      tasks[at] = {
        ...outer,
        dur: e.ts + e.dur - outer.ts,
        tdur: (outer.tdur ?? outer.dur) + (e.tdur ?? e.dur),
      };
      continue;
    }
    latest.set(thread, tasks.length);
    tasks.push(e);
  }
  return tasks;
}

/** `topLevelTasks` of the renderer's main threads. */
export function mainThreadTasks(events) {
  const main = new Set();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      main.add(`${e.pid}:${e.tid}`);
  }
  return topLevelTasks(events, (e) => main.has(`${e.pid}:${e.tid}`));
}

/**
 * Milliseconds, measured on the page's clock, from just before `action` runs in the page to the
 * first animation frame in which `condition` holds. Both are functions run in the page; `arg`
 * is passed to each.
 */
export async function timeTo(page, action, condition, arg, { timeout = 60_000 } = {}) {
  return page.evaluate(
    async ([actionSource, conditionSource, arg, timeout]) => {
      const act = new Function(`return (${actionSource})`)();
      const holds = new Function(`return (${conditionSource})`)();
      const start = performance.now();
      await act(arg);
      return new Promise((resolve, reject) => {
        const check = () => {
          if (holds(arg)) resolve(performance.now() - start);
          else if (performance.now() - start > timeout) reject(new Error('condition never held'));
          else requestAnimationFrame(check);
        };
        check();
      });
    },
    [action.toString(), condition.toString(), arg ?? null, timeout],
  );
}

/** The page's JavaScript heap in use, in bytes, after a garbage collection when one can be asked for. */
export async function pageMemory(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('HeapProfiler.collectGarbage').catch(() => {});
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const used = metrics.find((m) => m.name === 'JSHeapUsedSize');
    return used ? used.value : NaN;
  } finally {
    await cdp.detach().catch(() => {});
  }
}

/**
 * Prints one measure as "name: value unit (budget budget unit, ratio r)"; a ratio above 1 is over
 * the budget and marked so. Returns the ratio.
 */
export function report(name, value, budget, unit = 'ms') {
  const ratio = value / budget;
  const shown = (v) => (unit === 'MiB' ? (v / 1048576).toFixed(1) : Number(v).toFixed(1));
  const over = ratio > 1 ? '  OVER BUDGET' : '';
  console.log(
    `${name}: ${shown(value)} ${unit} (budget ${shown(budget)} ${unit}, ratio ${ratio.toFixed(2)})${over}`,
  );
  return ratio;
}

/** Categories a trace needs for `traceTasks`: the tasks and the page's `performance.mark`s. */
export const TASK_TRACE_CATEGORIES = ['toplevel', 'blink.user_timing'];

/**
 * The main-thread tasks of the page in a Chromium trace (the buffer `browser.stopTracing()`
 * answers, recorded with `TASK_TRACE_CATEGORIES`) that overlap the stretch between two
 * `performance.mark`s the page made, named `from` and `to`. Each task has its wall-clock and
 * its CPU milliseconds: on a loaded machine a task's wall-clock length takes in whatever else
 * ran meanwhile, its CPU time much less so. A task of one name inside a task of the other is
 * counted once. Unlike the browser's long-task entries this sees tasks of any length.
 */
export function traceTasks(buffer, from, to) {
  const events = JSON.parse(buffer.toString('utf8')).traceEvents;
  const mark = (name) => {
    const found = events.find((e) => e.name === name && e.cat === 'blink.user_timing');
    if (!found) throw new Error(`no mark "${name}" in the trace`);
    return found;
  };
  const start = mark(from);
  const end = mark(to);
  const tasks = topLevelTasks(
    events,
    (e) => e.pid === start.pid && e.tid === start.tid && e.ts + e.dur >= start.ts && e.ts <= end.ts,
  );
  return tasks.map((e) => ({ wall: e.dur / 1000, cpu: (e.tdur ?? e.dur) / 1000 }));
}
