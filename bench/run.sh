#!/usr/bin/env bash
# Runs every benchmark of a build made with -DQD_BUILD_BENCH=ON: run.sh <builddir>
set -euo pipefail
build="${1:?usage: bench/run.sh <builddir>}"
"$build/quenderby_bench" --benchmark_counters_tabular=true
