#!/usr/bin/env bash
# SIGTERM and SIGINT close the serve face of a given binary (the optimised one in `make test`):
# it exits 0 and leaves only quenderby.db, its write-ahead log checkpointed and removed.
# Usage: bash tests/serve/signals.sh <quenderby binary>     Ends non-zero on any failure.
set -uo pipefail
binary=${1:?usage: signals.sh <quenderby binary>}
passed=0
failed=0
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# $1: case name, $2: signal, $3: "ignored" to start the process with SIGINT ignored.
run_case() {
  local name=$1 signal=$2 mode=${3:-}
  local dir="$work/$name"
  mkdir -p "$dir"
  local out="$dir.out"
  if [ "$mode" = ignored ]; then
    (trap '' INT; exec env QUENDERBY_DATA_DIR="$dir" "$binary" --serve --port 0) >"$out" 2>&1 &
  else
    QUENDERBY_DATA_DIR="$dir" "$binary" --serve --port 0 >"$out" 2>&1 &
  fi
  pid=$!
  local line=
  for _ in $(seq 1 200); do
    line=$(head -n1 "$out" 2>/dev/null)
    [ -n "$line" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  local url=${line#Serving on }
  local port=${url#http://127.0.0.1:}
  port=${port%%/*}
  local token=${url##*token=}
  # A write, so the database has a write-ahead log to close.
  curl -s -o /dev/null -X POST -H "X-Quenderby-Token: $token" \
    -H "Origin: http://127.0.0.1:$port" -H 'Content-Type: application/json' \
    --data '{"key":"signals","value":"1"}' "http://127.0.0.1:$port/ipc/kv_set"
  kill "-$signal" "$pid"
  local status=timeout
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  local files
  files=$(ls -A "$dir" | tr '\n' ' ')
  if [ "$status" = 0 ] && [ "$files" = "quenderby.db " ]; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name (exit $status, files: $files)"
    cat "$out"
    failed=$((failed + 1))
    [ "$status" = timeout ] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  fi
  pid=
}

run_case sigterm TERM
run_case sigint INT
run_case sigint-ignored INT ignored

echo "signals: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
