#!/usr/bin/env bash
# Installs what building, testing and running Quenderby need on Debian, only what is missing, and
# the page's npm packages. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config ccache git clang-format
  # back-end libraries
  libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libhttp-parser-dev libcpp-httplib-dev libbrotli-dev zlib1g-dev libzip-dev libsodium-dev libyaml-dev
  # desktop window
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth chromium webkit2gtk-driver xdotool
  curl jq minisign nghttp2-server python3
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file differs from the one last installed.
lock_hash=$(sha256sum ui/package-lock.json | cut -d' ' -f1)
if [ "$(cat ui/node_modules/.qd-lock-hash 2>/dev/null)" != "$lock_hash" ]; then
  (cd ui && npm ci --no-audit --no-fund)
  echo "$lock_hash" > ui/node_modules/.qd-lock-hash
fi
