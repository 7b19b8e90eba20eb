#!/usr/bin/env bash
# Runs every benchmark of a build made with -DQD_BUILD_BENCH=ON: run.sh <builddir>
set -euo pipefail
build="${1:?usage: bench/run.sh <builddir>}"
# Peer tools of the comparisons that are not the page's own packages, installed when their lock
# file changed.
lock_hash=$(sha256sum bench/peers/package-lock.json | cut -d' ' -f1)
if [ "$(cat bench/peers/node_modules/.qd-lock-hash 2>/dev/null)" != "$lock_hash" ]; then
  (cd bench/peers && npm ci --no-audit --no-fund)
  echo "$lock_hash" > bench/peers/node_modules/.qd-lock-hash
fi
"$build/quenderby_bench" --benchmark_counters_tabular=true
# Requests of public OpenAPI descriptions against those openapi-to-postmanv2 makes of them.
node bench/openapi_fidelity.mjs "$build/quenderby"
# The desktop window against Debian's Chromium in --app mode showing the same page from the serve
# face: launch to first paint, and the memory of each whole process tree.
xvfb-run -a node --experimental-websocket bench/desktop_vs_chromium.mjs "$build/quenderby"
# The page on a large workspace: boot, long tasks, heap and the shared conventions, each against
# its budget.
node bench/page_boot.mjs "$build/quenderby"
# The page's views under load, each against its budget: the sidebar and palette at 100,000
# requests, thirty tabs of 1 MiB bodies, a 64 MB and a 512 MiB response, and typing in a 3 MiB
# body against the stock editor.
node bench/sidebar_tree.mjs "$build/quenderby" 100000
node bench/tabs_switch.mjs "$build/quenderby" 30
node bench/response_view.mjs "$build/quenderby"
node bench/editor_typing.mjs 3
