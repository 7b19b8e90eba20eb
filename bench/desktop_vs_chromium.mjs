// Start-up and memory of the desktop window beside Debian's Chromium in --app mode showing the same
// page from the serve face. Needs a display (bench/run.sh uses xvfb-run).
//   node --experimental-websocket bench/desktop_vs_chromium.mjs <path to quenderby>
// First paint minus the moment the process was launched. Chromium: the page's own paint timing
// (performance.timeOrigin + first-contentful-paint). WebKitGTK records no paint entries, so the
// desktop window reports the frame after the page's first rendered content, which is never
// earlier than its real first paint (the comparison leans against the desktop window). Memory: PSS and RSS summed over
// the whole process tree (the app with its WebKit processes; Chromium with all of its
// processes) after 5 s idle. Each side is launched once to warm the disk cache and profile, then
// measured RUNS times; the medians are compared. Chromium reaches nothing but 127.0.0.1.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const binary = path.resolve(process.argv[2] ?? 'build-bench/quenderby');
const RUNS = 3;
const IDLE_MS = 5000;
const TIMEOUT_MS = 60000;

const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qd-bench-desktop-'));
const env = {
  PATH: process.env.PATH,
  DISPLAY: process.env.DISPLAY,
  XAUTHORITY: process.env.XAUTHORITY ?? '',
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, 'config'),
  XDG_DATA_HOME: path.join(home, 'share'),
  XDG_CACHE_HOME: path.join(home, 'cache'),
  XDG_RUNTIME_DIR: home,
  QUENDERBY_DATA_DIR: path.join(home, 'data'),
  NO_AT_BRIDGE: '1',
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(check, what) {
  const deadline = Date.now() + TIMEOUT_MS;
  while (Date.now() < deadline) {
    const value = await check();
    if (value) return value;
    await sleep(20);
  }
  throw new Error(`timed out waiting for ${what}`);
}

function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

function treeMemory(root) {
  let pss = 0;
  let rss = 0;
  const pids = processTree(root);
  for (const pid of pids) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss += Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
      rss += Number(/^Rss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return { pssMiB: pss / 1024, rssMiB: rss / 1024, processes: pids.length };
}

async function stopTree(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
  await Promise.race([exited, sleep(5000)]);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

function lines(stream, onLine) {
  let buffer = '';
  stream.on('data', (chunk) => {
    buffer += chunk;
    let newline;
    while ((newline = buffer.indexOf('\n')) >= 0) {
      onLine(buffer.slice(0, newline));
      buffer = buffer.slice(newline + 1);
    }
  });
}

async function runDesktop() {
  const launched = Date.now();
  const child = spawn(binary, ['--report-first-paint'], {
    env,
    detached: true,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let paintedAt;
  lines(child.stdout, (line) => {
    const m = /^first-paint ([\d.]+)$/.exec(line);
    if (m) paintedAt = Number(m[1]);
  });
  try {
    await waitFor(() => paintedAt, 'the desktop window to paint');
    await sleep(IDLE_MS);
    return { firstPaintMs: paintedAt - launched, ...treeMemory(child.pid) };
  } finally {
    await stopTree(child);
  }
}

async function startServe() {
  const child = spawn(binary, ['--serve'], {
    env,
    detached: true,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let url;
  lines(child.stdout, (line) => {
    const m = /^Serving on (\S+)$/.exec(line);
    if (m) url = m[1];
  });
  await waitFor(() => url, 'the serve face');
  return { child, url };
}

const firstPaintExpression = `(async () => {
  const name = 'first-contentful-paint';
  const entry = performance.getEntriesByName(name)[0] || await new Promise((resolve) => {
    new PerformanceObserver((list) => {
      const found = list.getEntriesByName(name)[0];
      if (found) resolve(found);
    }).observe({ type: 'paint', buffered: true });
  });
  return performance.timeOrigin + entry.startTime;
})()`;

async function cdpEvaluate(wsUrl, expression) {
  const socket = new WebSocket(wsUrl);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = reject;
  });
  try {
    return await new Promise((resolve, reject) => {
      socket.onmessage = (message) => {
        const answer = JSON.parse(message.data);
        if (answer.id !== 1) return;
        if (answer.error || answer.result.exceptionDetails)
          reject(new Error(JSON.stringify(answer)));
        else resolve(answer.result.result.value);
      };
      socket.send(
        JSON.stringify({
          id: 1,
          method: 'Runtime.evaluate',
          params: { expression, awaitPromise: true, returnByValue: true },
        }),
      );
    });
  } finally {
    socket.close();
  }
}

async function runChromium(url, profile) {
  fs.rmSync(path.join(profile, 'DevToolsActivePort'), { force: true });
  const launched = Date.now();
  const child = spawn(
    '/usr/bin/chromium',
    [
      `--app=${url}`,
      `--user-data-dir=${profile}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--no-sandbox', // the benchmark runs as root
      '--password-store=basic',
      '--remote-debugging-port=0',
      '--remote-debugging-address=127.0.0.1',
      // Nothing may leave the machine: no background services, every name resolves nowhere
      // except the loopback address the page comes from.
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-pings',
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
      '--proxy-server=127.0.0.1:9',
    ],
    { env, detached: true, stdio: 'ignore' },
  );
  try {
    const portFile = path.join(profile, 'DevToolsActivePort');
    const port = await waitFor(() => {
      try {
        return fs.readFileSync(portFile, 'utf8').split('\n')[0].trim() || undefined;
      } catch {
        return undefined;
      }
    }, 'Chromium to open its debugging port');
    const origin = new URL(url).origin;
    // The token address redirects once to the page itself; evaluate in the page that stays.
    const paintedAt = await waitFor(async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const target = list.find((t) => t.type === 'page' && t.url.startsWith(origin));
      if (!target) return undefined;
      return cdpEvaluate(target.webSocketDebuggerUrl, firstPaintExpression).catch(() => undefined);
    }, 'the page in Chromium');
    await sleep(IDLE_MS);
    return { firstPaintMs: paintedAt - launched, ...treeMemory(child.pid) };
  } finally {
    await stopTree(child);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function summarize(name, runs) {
  return {
    name,
    firstPaintMs: median(runs.map((r) => r.firstPaintMs)),
    pssMiB: median(runs.map((r) => r.pssMiB)),
    rssMiB: median(runs.map((r) => r.rssMiB)),
    processes: runs[runs.length - 1].processes,
    all: runs.map((r) => Math.round(r.firstPaintMs)).join('/'),
  };
}

const serve = await startServe();
try {
  const desktopRuns = [];
  await runDesktop(); // warm-up
  for (let i = 0; i < RUNS; i++) desktopRuns.push(await runDesktop());

  const profile = path.join(home, 'chromium-profile');
  const chromiumRuns = [];
  await runChromium(serve.url, profile); // warm-up
  for (let i = 0; i < RUNS; i++) chromiumRuns.push(await runChromium(serve.url, profile));
  const serveMemory = treeMemory(serve.child.pid);

  const desktop = summarize('desktop window (GTK + WebKitGTK)', desktopRuns);
  const chromium = summarize('Chromium --app + serve face', chromiumRuns);
  const fmt = (n) => n.toFixed(1).padStart(8);
  console.log('\ndesktop start-up and memory (medians of', RUNS, 'launches after one warm-up)');
  console.log(
    '                                      first paint ms   PSS MiB   RSS MiB  processes  (runs, ms)',
  );
  for (const side of [desktop, chromium]) {
    console.log(
      `${side.name.padEnd(38)}${fmt(side.firstPaintMs)}      ${fmt(side.pssMiB)}  ${fmt(side.rssMiB)}  ${String(side.processes).padStart(9)}  (${side.all})`,
    );
  }
  console.log(
    `serve face process alone (not in Chromium's figures): PSS ${serveMemory.pssMiB.toFixed(1)} MiB`,
  );
  const paintRatio = desktop.firstPaintMs / chromium.firstPaintMs;
  const memoryRatio = desktop.pssMiB / chromium.pssMiB;
  const memoryWithServe = desktop.pssMiB / (chromium.pssMiB + serveMemory.pssMiB);
  console.log(
    `first paint ratio desktop/chromium: ${paintRatio.toFixed(2)} (target <= 1.30) ${paintRatio <= 1.3 ? 'met' : 'MISSED'}`,
  );
  console.log(
    `memory (PSS) ratio desktop/chromium: ${memoryRatio.toFixed(2)} (target <= 0.90) ${memoryRatio <= 0.9 ? 'met' : 'MISSED'}`,
  );
  console.log(`memory (PSS) ratio desktop/(chromium + serve face): ${memoryWithServe.toFixed(2)}`);
} finally {
  await stopTree(serve.child);
  fs.rmSync(home, { recursive: true, force: true });
}
