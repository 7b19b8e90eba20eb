#!/usr/bin/env bash
# Runs every benchmark of a build made with -DQD_BUILD_BENCH=ON: run.sh <builddir>
set -euo pipefail
build="${1:?usage: bench/run.sh <builddir>}"
"$build/quenderby_bench" --benchmark_counters_tabular=true
# The desktop window against Debian's Chromium in --app mode showing the same page from the serve
# face: launch to first paint, and the memory of each whole process tree.
xvfb-run -a node --experimental-websocket bench/desktop_vs_chromium.mjs "$build/quenderby"
# The page on a large workspace: boot, long tasks, heap and the shared conventions, each against
# its budget.
node bench/page_boot.mjs "$build/quenderby"
