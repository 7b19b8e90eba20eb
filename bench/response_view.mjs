// Large responses in the page, in Debian's Chromium on the serve face, against a loopback server:
//   node bench/response_view.mjs <path to quenderby> [--skip-huge]
// - a 64 MB JSON body: time from the answer reaching the page to its first formatted lines on
//   screen (budget 500 ms), the longest main-thread task from the click on Send until the whole
//   body is in (budget 50 ms; the opening of the tab before it is not counted), and the
//   page's heap growth against the bytes shown (budget 3x);
// - a 512 MiB text body (1 KiB short): the longest main-thread task while it loads (budget 100 ms) and the
//   page's heap afterwards (budget 1 GB), plus the back end's peak resident memory for reference;
// - the serve face's answer for the 64 MB body, pretty against raw (budget 2x).
// Each longest task is also given by the main thread's CPU time from a trace, which a busy
// machine sways much less than the wall-clock length of a task.
import { readFileSync } from 'node:fs';
import { startHttpServer } from '../tests/e2e/httpServer.mjs';
import {
  openServedPage,
  pageMemory,
  recordLongTasks,
  recordMainThreadCpu,
  report,
} from './page.mjs';

const binary = process.argv[2] ?? 'build/quenderby';
const skipHuge = process.argv.includes('--skip-huge');
const MB = 1000 * 1000;
const MiB = 1024 * 1024;

/** Peak resident memory of a process, from /proc (bytes). */
function peakResident(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? NaN);
  return kb * 1024;
}

/**
 * Types the URL into a new request tab and sends it; resolves when the send has answered.
 * `beforeSend` runs just before the click on Send, so what it starts measures the load alone and
 * not the opening of the tab.
 */
async function sendFromNewTab(page, url, beforeSend = async () => {}) {
  await page.locator('.tab-new').click();
  const field = page.locator('[aria-label="Request URL"]').first();
  await field.click();
  await page.keyboard.type(url);
  await page.evaluate(() => {
    // The moment the answer lands in the tab's state, on the page's clock.
    const tabs = window.__qd.stores.tabs;
    window.__answered = null;
    const stop = tabs.subscribe((s) => {
      const r = s.responses[s.activeId];
      if (r && r.status !== 'loading' && window.__answered === null) {
        window.__answered = performance.now();
        stop();
      }
    });
  });
  await beforeSend();
  await page.getByRole('button', { name: 'Send', exact: true }).click();
  await page.waitForFunction(() => window.__answered !== null, null, { timeout: 300_000 });
}

/** Milliseconds from the answer to the first body lines drawn, waiting up to two minutes. */
async function answerToLines(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const deadline = performance.now() + 120_000;
        const check = () => {
          if (document.querySelector('.resp-text .cm-line'))
            resolve(performance.now() - window.__answered);
          else if (performance.now() > deadline) reject(new Error('no body lines'));
          else requestAnimationFrame(check);
        };
        check();
      }),
  );
}

/** Waits until the whole shown body is in the editor (its copy button waits for that). */
async function wholeBodyShown(page) {
  await page
    .locator('button[aria-label="Copy the body"]:not([disabled])')
    .waitFor({ timeout: 300_000 });
}

/** Wall time of one body answer over the serve face, taken by the page's own adapter. */
async function timeBody(page, execId, pretty) {
  return page.evaluate(
    async ([execId, pretty]) => {
      const start = performance.now();
      const bytes = await window.__qd.api().responseBody(execId, null, pretty);
      return { ms: performance.now() - start, size: bytes.byteLength };
    },
    [execId, pretty],
  );
}

const http = await startHttpServer();
const served = await openServedPage(binary);
const { page, server } = served;
try {
  await served.open();
  await page.waitForFunction(() => window.__qd?.stores.tabs.getState().restored, null, {
    timeout: 60_000,
  });

  // 1. 64 MB of JSON, shown pretty.
  const before = await pageMemory(page);
  let tasks;
  let cpu;
  await sendFromNewTab(page, `${http.url}/bytes/${64 * MB}?type=json`, async () => {
    tasks = await recordLongTasks(page);
    cpu = await recordMainThreadCpu(served.browser, page);
  });
  const toLines = await answerToLines(page);
  // The tasks and the memory count until the whole body is in, not just its first lines.
  await wholeBodyShown(page);
  const { longest } = await tasks.take();
  const longestCpu = (await cpu.take()).longest;
  const after = await pageMemory(page);
  const shown = await page.evaluate(() => {
    const s = window.__qd.stores.tabs.getState();
    return Math.min(s.responses[s.activeId].meta?.bodySize ?? 0, 40 * 1024 * 1024);
  });
  console.log(`64 MB JSON (${(shown / MiB).toFixed(1)} MiB shown):`);
  report('  answer to first formatted lines', toLines, 500);
  report('  longest main-thread task while loading', longest, 50);
  report('  longest main-thread task while loading, by CPU time', longestCpu, 50);
  report('  page heap growth', Math.max(0, after - before), 3 * shown, 'MiB');

  // 2. The serve face's answer, pretty against raw, for the same body.
  const execId = await page.evaluate(() => {
    const s = window.__qd.stores.tabs.getState();
    return s.responses[s.activeId].meta?.execId ?? null;
  });
  if (execId) {
    const raw = await timeBody(page, execId, false);
    const pretty = await timeBody(page, execId, true);
    console.log(
      `  serve face answer: raw ${raw.ms.toFixed(0)} ms for ${(raw.size / MiB).toFixed(1)} MiB, pretty ${pretty.ms.toFixed(0)} ms for ${(pretty.size / MiB).toFixed(1)} MiB`,
    );
    report('  pretty answer against raw', pretty.ms / raw.ms, 2, 'x');
  }

  // 3. 512 MiB of text.
  if (!skipHuge) {
    let hugeTasks;
    let hugeCpu;
    // 1 KiB short of 512 MiB: the loopback server builds the body as one string, and V8's
    // strings end just below 512 Mi characters.
    await sendFromNewTab(page, `${http.url}/bytes/${512 * MiB - 1024}?type=text`, async () => {
      hugeTasks = await recordLongTasks(page);
      hugeCpu = await recordMainThreadCpu(served.browser, page);
    });
    const outcome = await page.evaluate(() => {
      const s = window.__qd.stores.tabs.getState();
      const r = s.responses[s.activeId];
      return r.status === 'done'
        ? `status ${r.meta.status}, ${r.meta.bodySize} bytes`
        : `${r.status}: ${r.error?.message ?? ''}`;
    });
    console.log(`512 MiB text: ${outcome}`);
    await answerToLines(page);
    await wholeBodyShown(page);
    const huge = await hugeTasks.take();
    const hugeLongestCpu = (await hugeCpu.take()).longest;
    const heap = await pageMemory(page);
    report('  longest main-thread task while loading', huge.longest, 100);
    report('  longest main-thread task while loading, by CPU time', hugeLongestCpu, 100);
    report('  page heap afterwards', heap, 1024 * MiB, 'MiB');
    console.log(
      `  back end peak resident memory: ${(peakResident(server.pid) / MiB).toFixed(0)} MiB`,
    );
  }
} finally {
  await served.close();
  await http.close();
}
