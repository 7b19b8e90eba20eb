// The sidebar with 100,000 requests, in Debian's Chromium on the serve face:
//   node bench/sidebar_tree.mjs <path to quenderby> [requests]
// The workspace comes from a generated Postman collection (ten folders of 10,000 requests each)
// imported through `import_paths`. Measured, each against its target:
// - boot: navigation start to the first tree row on screen;
// - scrolling the fully expanded tree from top to bottom: the longest main-thread task (target
//   <= 50 ms), from the browser's trace, which sees tasks of any length (the page's long-task
//   entries only those over 50 ms); beside it the longest time from a scroll step to the frame
//   after it, which takes in several tasks and the wait for the frame;
// - palette: a key press to the frame showing its results (target median < 16 ms, worst < 50 ms),
//   beside it the main thread's CPU time per key, which a loaded machine inflates much less;
// - expanding a folder of 10,000 requests: the click to the frame showing its rows (< 100 ms).
// Nothing is sent anywhere: the requests point at 127.0.0.1:9 and the bench never sends them.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchBrowser } from '../tests/e2e/browser.mjs';
import { startServer } from '../tests/e2e/server.mjs';
import { TASK_TRACE_CATEGORIES, traceTasks } from './page.mjs';

const binary = resolve(process.argv[2] ?? 'build-bench/quenderby');
const TOTAL = Number(process.argv[3] ?? 100_000);
const FOLDERS = 10;
const PER_FOLDER = TOTAL / FOLDERS;

const words = ['user', 'order', 'cart', 'payment', 'token', 'report', 'invoice', 'product'];
const verbs = ['Get', 'List', 'Create', 'Update', 'Delete', 'Search'];
const methods = ['GET', 'GET', 'POST', 'PUT', 'DELETE', 'PATCH'];

function collectionFile(dir) {
  const item = [];
  for (let f = 0; f < FOLDERS; f++) {
    const requests = [];
    for (let i = 0; i < PER_FOLDER; i++) {
      const n = f * PER_FOLDER + i;
      const word = words[n % words.length];
      requests.push({
        name: `${verbs[n % verbs.length]} ${word} ${n}`,
        request: {
          method: methods[n % methods.length],
          url: `http://127.0.0.1:9/api/${word}s/${n}`,
          header: [],
        },
      });
    }
    item.push({ name: `Area ${f}`, item: requests });
  }
  const doc = {
    info: {
      name: 'Large',
      schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
    },
    item,
  };
  const file = join(dir, 'large.postman_collection.json');
  writeFileSync(file, JSON.stringify(doc));
  return file;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const verdict = (ok) => (ok ? 'meets' : 'MISSES');

// In the page: a helper that waits for the frame after a change, and the time the tree's first
// row appeared.
function pageInstruments() {
  window.__nextFrame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  window.__treeShown = null;
  new MutationObserver((_, observer) => {
    if (document.querySelector('.tree-row')) {
      window.__treeShown = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

async function main() {
  const dir = mkdtempSync(join(tmpdir(), 'qd-bench-sidebar-'));
  const server = await startServer(binary);
  const browser = await launchBrowser();
  try {
    const file = collectionFile(dir);
    let t0 = Date.now();
    await server.ipc('import_paths', { paths: [file] });
    const ws = await server.ipc('load_workspace');
    const requestCount = ws.items.filter((i) => i.kind === 'request').length;
    console.log(`imported ${requestCount} requests in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
    const collection = ws.collections[0];
    const folders = ws.items.filter((i) => i.kind === 'folder');

    const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
    const page = await context.newPage();
    await page.addInitScript(pageInstruments);

    // 1. Boot with the collection open (folders closed).
    await server.ipc('kv_set', {
      key: 'ui',
      value: JSON.stringify({ expanded: { [collection.id]: true }, section: 'collections' }),
    });
    const boots = [];
    for (let run = 0; run < 3; run++) {
      await page.goto(server.url);
      await page.waitForFunction(() => window.__treeShown !== null, null, { timeout: 120_000 });
      boots.push(await page.evaluate(() => window.__treeShown));
    }
    console.log(
      `tree on screen after boot: median ${fmt(median(boots))} (runs ${boots.map(fmt).join(', ')})`,
    );

    // 2. Expanding a folder of 10,000 requests, each of three folders once.
    const expands = [];
    for (const folder of folders.slice(0, 3)) {
      const ms = await page.evaluate(async (name) => {
        const row = [...document.querySelectorAll('.tree-row')].find(
          (r) => r.querySelector('.tree-name')?.title === name,
        );
        const start = performance.now();
        row.click();
        await new Promise((resolve) => {
          const check = () =>
            row.isConnected && row.getAttribute('aria-expanded') === 'true'
              ? resolve()
              : requestAnimationFrame(check);
          check();
        });
        await window.__nextFrame();
        const ms = performance.now() - start;
        row.click(); // closed again for the next one
        await window.__nextFrame();
        return ms;
      }, folder.name);
      expands.push(ms);
    }
    const expandWorst = Math.max(...expands);
    console.log(
      `expand a folder of ${PER_FOLDER} requests: worst ${fmt(expandWorst)} (runs ${expands.map(fmt).join(', ')}; target < 100 ms: ${verdict(expandWorst < 100)})`,
    );

    // 3. Scrolling the whole expanded tree from top to bottom.
    const expanded = { [collection.id]: true };
    for (const f of folders) expanded[f.id] = true;
    await server.ipc('kv_set', {
      key: 'ui',
      value: JSON.stringify({ expanded, section: 'collections' }),
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.__treeShown !== null, null, { timeout: 120_000 });
    // Leaving the page above writes its sidebar state as it goes, which can land after the state
    // set here: folders still closed are opened by clicking, the last first, so the rows above
    // stay where they are.
    await page.evaluate(
      async (names) => {
        const rowOf = (name) =>
          [...document.querySelectorAll('.tree-row')].find(
            (r) => r.querySelector('.tree-name')?.title === name,
          );
        // In the order shown, bottom first.
        const shown = [...document.querySelectorAll('.tree-row .tree-name')].map((n) => n.title);
        for (const name of shown.filter((n) => names.includes(n)).reverse()) {
          if (rowOf(name)?.getAttribute('aria-expanded') !== 'false') continue;
          rowOf(name).click();
          await new Promise((resolve) => {
            const check = () =>
              rowOf(name)?.getAttribute('aria-expanded') === 'true'
                ? resolve()
                : requestAnimationFrame(check);
            check();
          });
        }
      },
      folders.map((f) => f.name),
    );
    await browser.startTracing(page, { categories: TASK_TRACE_CATEGORIES });
    const scroll = await page.evaluate(async () => {
      const tree = document.querySelector('.tree');
      let worst = 0;
      let steps = 0;
      const step = tree.clientHeight * 3;
      performance.mark('scroll-start');
      while (tree.scrollTop + tree.clientHeight < tree.scrollHeight - 1) {
        const start = performance.now();
        tree.scrollTop += step;
        await window.__nextFrame();
        worst = Math.max(worst, performance.now() - start);
        steps++;
      }
      performance.mark('scroll-end');
      const last = [...document.querySelectorAll('.tree-row .tree-name')]
        .map((n) => n.title)
        .at(-1);
      return { worst, steps, last, height: tree.scrollHeight };
    });
    const tasks = traceTasks(await browser.stopTracing(), 'scroll-start', 'scroll-end');
    const longest = tasks.reduce((a, b) => (b.wall > a.wall ? b : a), { wall: 0, cpu: 0 });
    const longestCpu = Math.max(0, ...tasks.map((t) => t.cpu));
    const over = tasks.filter((t) => t.wall > 50).length;
    console.log(
      `scroll ${scroll.steps} steps to the bottom (${scroll.height} px, last row "${scroll.last}"): ` +
        `longest main-thread task ${fmt(longest.wall)} (its CPU ${fmt(longest.cpu)}; ` +
        `${over} of ${tasks.length} tasks over 50 ms; longest by CPU ${fmt(longestCpu)}) ` +
        `(target <= 50 ms: ${verdict(longest.wall <= 50)}); ` +
        `worst step to frame ${fmt(scroll.worst)}`,
    );

    // 4. Palette: every key press of a few queries, to the frame with the results.
    await page.getByRole('button', { name: /Search requests/ }).click();
    const input = page.getByRole('combobox', { name: 'Search' });
    await input.waitFor();
    // The first opening prepares the entries; that is measured on its own.
    const queries = ['usr get 77', 'delete invoice 9', 'area 3 payment', '> dark', 'cart 12345'];
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    // The main thread's CPU seconds so far; read between keys, outside what is timed.
    const threadTime = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value;
    const keys = [];
    const cpu = [];
    for (const query of queries) {
      await input.fill('');
      for (const ch of query) {
        const before = await threadTime();
        const ms = await page.evaluate(async (c) => {
          const el = document.querySelector('.palette input');
          const start = performance.now();
          // What a key press does to a React-controlled field: set the value, fire input.
          const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
          setter.call(el, el.value + c);
          el.dispatchEvent(new Event('input', { bubbles: true }));
          await window.__nextFrame();
          return performance.now() - start;
        }, ch);
        cpu.push((await threadTime()) - before);
        keys.push(ms);
      }
      // The results are those of the whole query, drawn within the frame measured above.
      const title = await page.locator('.palette-row .palette-row-title').first().textContent();
      if (!query.startsWith('>') && !(await page.locator('.palette-row').count()))
        throw new Error(`nothing found for "${query}"`);
      console.log(`  "${query}": first result "${title}"`);
    }
    await cdp.detach();
    const keyMedian = median(keys);
    const keyWorst = Math.max(...keys);
    console.log(
      `palette key to results on screen over ${keys.length} keys: median ${fmt(keyMedian)}, worst ${fmt(keyWorst)} ` +
        `(targets < 16 ms median: ${verdict(keyMedian < 16)}, < 50 ms worst: ${verdict(keyWorst < 50)}); ` +
        `main-thread CPU per key median ${fmt(median(cpu) * 1000)}, worst ${fmt(Math.max(...cpu) * 1000)}`,
    );
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
