#!/usr/bin/env node
// Thirty request tabs, each holding a 1 MiB body: switching between them and typing in the URL
// field must not block the page. Reports the longest main-thread task of each phase against a
// 50 ms budget (Chromium's long-task entries, which start at 50 ms, plus the longest frame gap),
// the same by the main thread's CPU time from a trace (steadier on a busy machine), and the
// page's JavaScript heap.
//
//   node bench/tabs_switch.mjs <path-to-quenderby> [tabs=30] [bodyKiB=1024]
//
// Runs a real `quenderby --serve` on a temporary data directory and Debian's Chromium; nothing
// is sent anywhere.
import { resolve } from 'node:path';
import { launchBrowser } from '../tests/e2e/browser.mjs';
import { startServer } from '../tests/e2e/server.mjs';
import { recordMainThreadCpu } from './page.mjs';

const [binaryArg, tabsArg, kibArg] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: node bench/tabs_switch.mjs <path-to-quenderby> [tabs] [bodyKiB]');
  process.exit(2);
}
const TABS = Number(tabsArg || 30);
const BODY_KIB = Number(kibArg || 1024);
const BUDGET_MS = 50;

const server = await startServer(resolve(binaryArg));
const browser = await launchBrowser();
try {
  const page = await browser.newPage({
    viewport: { width: 1360, height: 860 },
  });
  await page.goto(server.url);
  await page.waitForFunction(
    () => window.__qd?.tabs && window.__qd.stores.tabs.getState().restored,
    null,
    {
      timeout: 60_000,
    },
  );

  // Open the tabs with distinct 1 MiB JSON bodies.
  await page.evaluate(
    ([count, kib]) => {
      const unit = '{"id":1,"name":"row","tags":["a","b"]},';
      for (let i = 0; i < count; i++) {
        const raw = `[${unit.repeat(Math.ceil((kib * 1024) / unit.length)).slice(0, kib * 1024 - 20)}{"i":${i}}]`;
        window.__qd.tabs.newRequestTab({
          name: `Big ${i + 1}`,
          data: {
            method: 'POST',
            url: `http://127.0.0.1:9/items/${i}`,
            body: { mode: 'raw', language: 'json', raw },
          },
        });
      }
    },
    [TABS, BODY_KIB],
  );
  // Thirty large editors take a while to build on a slow machine; this bounds a hang only.
  await page.waitForFunction((n) => document.querySelectorAll('.tab').length === n, TABS, {
    timeout: 300_000,
  });

  // Long tasks and frame gaps, collected per phase.
  await page.evaluate(() => {
    window.__bench = { tasks: [], gaps: [], last: performance.now() };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__bench.tasks.push(e.duration);
    }).observe({ type: 'longtask', buffered: false });
    const tick = (now) => {
      window.__bench.gaps.push(now - window.__bench.last);
      window.__bench.last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const phase = async (name, work) => {
    await page.evaluate(() => {
      window.__bench.tasks = [];
      window.__bench.gaps = [];
      window.__bench.last = performance.now();
    });
    const cpuTrace = await recordMainThreadCpu(browser, page);
    const started = Date.now();
    await work();
    const wall = Date.now() - started;
    const cpu = await cpuTrace.take();
    const m = await page.evaluate(() => ({
      longest: Math.max(0, ...window.__bench.tasks),
      count: window.__bench.tasks.length,
      gap: Math.max(0, ...window.__bench.gaps),
    }));
    return {
      phase: name,
      wallMs: wall,
      longestTaskMs: Math.round(m.longest),
      longTasks: m.count,
      longestFrameGapMs: Math.round(m.gap),
      longestTaskCpuMs: Math.round(cpu.longest),
      tasksOverBudgetCpu: cpu.count,
      cpuMs: Math.round(cpu.total),
    };
  };
  const settle = () =>
    page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

  const results = [];
  results.push(
    await phase('switch tabs', async () => {
      const tabs = page.locator('.tab');
      for (let round = 0; round < 2; round++) {
        for (let i = 0; i < TABS; i++) {
          await tabs.nth(i).dispatchEvent('mousedown', { button: 0 });
          await settle();
        }
      }
    }),
  );
  results.push(
    await phase('switch to the Body panel of each tab', async () => {
      const tabs = page.locator('.tab');
      for (let i = 0; i < TABS; i++) {
        await tabs.nth(i).dispatchEvent('mousedown', { button: 0 });
        await page.getByRole('tab', { name: /^Body/ }).click();
        await settle();
      }
    }),
  );
  results.push(
    await phase('type 40 characters into the URL field', async () => {
      const field = page.locator('[aria-label="Request URL"]').first();
      await field.click();
      await page.keyboard.press('End');
      await page.keyboard.type('/abcdefghijklmnopqrstuvwxyz0123456789xyz', {
        delay: 30,
      });
      await settle();
    }),
  );
  results.push(
    await phase('the tabs written after typing stops', async () => {
      const deadline = Date.now() + 30_000;
      // The typed URL is in the active tab's own stored value.
      const typedStored = async () => {
        const list = JSON.parse((await server.ipc('kv_get', { key: 'tabs' })) ?? 'null');
        if (!list?.activeId) return false;
        const value = await server.ipc('kv_get', { key: `tab:${list.activeId}` });
        return Boolean(value?.includes('0123456789xyz'));
      };
      while (!(await typedStored())) {
        if (Date.now() > deadline) throw new Error('the tabs were not written');
        await new Promise((r) => setTimeout(r, 100));
      }
    }),
  );

  const client = await page.context().newCDPSession(page);
  await client.send('HeapProfiler.collectGarbage');
  // Without enabling the domain first the metrics come back empty rather than failing.
  await client.send('Performance.enable');
  const { metrics } = await client.send('Performance.getMetrics');
  const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
  const total = metrics.find((m) => m.name === 'JSHeapTotalSize')?.value ?? 0;

  console.log(`tabs: ${TABS} × ${BODY_KIB} KiB bodies; budget ${BUDGET_MS} ms per task`);
  for (const r of results) {
    const verdict = r.longestTaskMs <= BUDGET_MS ? 'within' : 'OVER';
    const cpuVerdict = r.longestTaskCpuMs <= BUDGET_MS ? 'within' : 'OVER';
    console.log(
      `${r.phase.padEnd(40)} longest task ${String(r.longestTaskMs).padStart(5)} ms (${verdict} budget), ` +
        `${r.longTasks} long tasks, longest frame gap ${r.longestFrameGapMs} ms, ${r.wallMs} ms wall; ` +
        `by CPU time: longest task ${r.longestTaskCpuMs} ms (${cpuVerdict}), ` +
        `${r.tasksOverBudgetCpu} over ${BUDGET_MS} ms, ${r.cpuMs} ms in all`,
    );
  }
  console.log(
    `JS heap after GC: ${(heap / 1048576).toFixed(1)} MiB used of ${(total / 1048576).toFixed(1)} MiB ` +
      `(bodies alone: ${((TABS * BODY_KIB) / 1024).toFixed(1)} MiB of text)`,
  );
  console.log(
    JSON.stringify({
      tabs: TABS,
      bodyKiB: BODY_KIB,
      budgetMs: BUDGET_MS,
      results,
      heapUsedMiB: heap / 1048576,
    }),
  );
} finally {
  await browser.close();
  await server.stop();
}
