#!/usr/bin/env bash
# Tests of the desktop window. They need a display, so each part runs under its own xvfb-run:
# the GTK-level GoogleTest binary, then the end-to-end runs through WebKitWebDriver (the window,
# then the page's keys against the native menu, then the import, the whole user journey and a
# large response, and closing right after an edit).
# Usage: bash tests/gtk/run.sh <build dir>     Ends non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-debug}
passed=0
failed=0

export NO_AT_BRIDGE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

if [ ! -x "$build/quenderby_gtk_tests" ] || [ ! -x "$build/quenderby" ]; then
  echo "tests/gtk: $build/quenderby_gtk_tests or $build/quenderby is missing (build first)"
  echo "0 passed, 1 failed"
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# GTK keeps some allocations until exit by design; leak checking stays with the core tests.
timeout 600 xvfb-run -a "$build/quenderby_gtk_tests" 2>&1 | tee "$log"
gtest_status=${PIPESTATUS[0]}
ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?.*/\1/p' "$log" | tail -1)
bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -1)
passed=$((passed + ${ok:-0}))
failed=$((failed + ${bad:-0}))
if [ "$gtest_status" -ne 0 ] && [ -z "$bad" ]; then failed=$((failed + 1)); fi

timeout 600 xvfb-run -a node tests/gtk/desktop.e2e.mjs "$build/quenderby" 2>&1 | tee "$log"
e2e_status=${PIPESTATUS[0]}
ok=$(sed -n 's/^desktop e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$log" | tail -1)
bad=$(sed -n 's/^desktop e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$log" | tail -1)
passed=$((passed + ${ok:-0}))
failed=$((failed + ${bad:-0}))
if [ "$e2e_status" -ne 0 ] && [ "${bad:-0}" -eq 0 ]; then failed=$((failed + 1)); fi

timeout 600 xvfb-run -a node tests/gtk/keys.e2e.mjs "$build/quenderby" 2>&1 | tee "$log"
keys_status=${PIPESTATUS[0]}
ok=$(sed -n 's/^keys e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$log" | tail -1)
bad=$(sed -n 's/^keys e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$log" | tail -1)
passed=$((passed + ${ok:-0}))
failed=$((failed + ${bad:-0}))
if [ "$keys_status" -ne 0 ] && [ "${bad:-0}" -eq 0 ]; then failed=$((failed + 1)); fi

for journey in tests/gtk/import.e2e.mjs tests/gtk/journey.e2e.mjs tests/gtk/response.e2e.mjs \
  tests/gtk/close.e2e.mjs; do
  timeout 600 xvfb-run -a node "$journey" "$build/quenderby" 2>&1 | tee "$log"
  e2e_status=${PIPESTATUS[0]}
  ok=$(sed -n 's/^desktop e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$log" | tail -1)
  bad=$(sed -n 's/^desktop e2e: \([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$log" | tail -1)
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
  if [ "$e2e_status" -ne 0 ] && [ "${bad:-0}" -eq 0 ]; then failed=$((failed + 1)); fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
