#!/usr/bin/env node
// Boot of the page on a large workspace: time to the frame, long tasks while booting, the
// page's heap afterwards, and the time to open and close a confirmation, each as a ratio to its
// budget.
//
//   node bench/page_boot.mjs <path-to-quenderby> [collections=40] [requestsPerCollection=250]
import { openServedPage, pageMemory, recordLongTasks, report, timeTo } from './page.mjs';

const [binary, collectionsArg, requestsArg] = process.argv.slice(2);
if (!binary) {
  console.error('usage: node bench/page_boot.mjs <path-to-quenderby> [collections] [requests]');
  process.exit(2);
}
const COLLECTIONS = Number(collectionsArg || 40);
const REQUESTS = Number(requestsArg || 250);

// A Postman collection of folders of requests to loopback addresses; it is imported, never sent.
function collection(index) {
  const folders = [];
  for (let f = 0; f < Math.ceil(REQUESTS / 25); f++) {
    const item = [];
    for (let r = 0; r < 25 && f * 25 + r < REQUESTS; r++) {
      item.push({
        name: `Request ${f * 25 + r}`,
        request: {
          method: r % 3 ? 'GET' : 'POST',
          url: `http://127.0.0.1:9/c${index}/f${f}/r${r}`,
        },
      });
    }
    folders.push({ name: `Folder ${f}`, item });
  }
  return {
    info: {
      name: `Bench ${index}`,
      schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
    },
    item: folders,
  };
}

const run = await openServedPage(binary);
try {
  for (let c = 0; c < COLLECTIONS; c++) {
    await run.server.ipc('import_text', {
      text: JSON.stringify(collection(c)),
    });
  }
  const items = COLLECTIONS * (REQUESTS + Math.ceil(REQUESTS / 25));
  console.log(`page boot: ${COLLECTIONS} collections, ${items} items`);

  const toFrame = await run.open();
  // Long tasks since navigation: the recorder was installed before the page's scripts ran.
  const bootTasks = await run.page.evaluate(() => {
    const tasks = window.__pageBench?.tasks ?? [];
    return {
      longest: tasks.reduce((m, t) => Math.max(m, t.duration), 0),
      count: tasks.length,
    };
  });
  report('time to the frame', toFrame, 1500);
  report('longest task while booting', bootTasks.longest, 200);
  report('heap after boot', await pageMemory(run.page), 64 * 1048576, 'MiB');

  const phase = await recordLongTasks(run.page);
  const confirmOpen = await timeTo(
    run.page,
    () => {
      window.__qd.confirm({
        title: 'Delete?',
        buttons: [{ label: 'Cancel', value: 'cancel' }],
      });
    },
    () => document.querySelector('.confirm-dialog') !== null,
  );
  report('time to show a confirmation', confirmOpen, 50);
  const toastBurst = await timeTo(
    run.page,
    () => {
      window.__qd.stores.ui.getState().set({ confirm: null });
      for (let i = 0; i < 50; i++) window.__qd.toast(`note ${i}`, 'info', 60_000);
    },
    () => document.querySelectorAll('.toast').length === 4,
  );
  report('time to settle a burst of 50 notifications', toastBurst, 50);
  report('longest task while using the conventions', (await phase.take()).longest, 50);
} finally {
  await run.close();
}
