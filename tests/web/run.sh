#!/usr/bin/env bash
# Builds the web page with emscripten into BUILD_DIR (the page's files in BUILD_DIR/page)
# and runs every browser test on it in headless chromium, from a loopback server and from
# file://. Exits non-zero when a build step or a test fails.
#   tests/web/run.sh BUILD_DIR
# Without emscripten or chromium it says so and skips, as the other test groups do, unless
# VELMORIQUE_WEB_REQUIRED=1. VELMORIQUE_CHROMIUM names the browser if it is not on PATH.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -eq 1 ] || { echo "usage: tests/web/run.sh BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build="$(cd "$1" && pwd)"

missing() {
  if [ "${VELMORIQUE_WEB_REQUIRED:-0}" = 1 ]; then
    echo "web tests: $1 not found ($2)" >&2
    exit 1
  fi
  echo "web tests skipped: $1 not found ($2)"
  exit 0
}
command -v emcmake >/dev/null && command -v em++ >/dev/null || missing emscripten "Debian: apt-get install emscripten"
command -v node >/dev/null && command -v npm >/dev/null || missing node "Debian: apt-get install nodejs npm"
[ -n "${VELMORIQUE_CHROMIUM:-}" ] || command -v chromium >/dev/null || command -v chromium-browser >/dev/null ||
  command -v google-chrome >/dev/null || missing chromium "Debian: apt-get install chromium"

# Debian's emscripten needs the JavaScript modules of Debian's node packages (acorn).
export_node_path="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
NODE_PATH="$export_node_path" emcmake cmake -S "$root" -B "$build" -DVELMORIQUE_WERROR=ON >/dev/null
NODE_PATH="$export_node_path" cmake --build "$build" -j"${VELMORIQUE_JOBS:-8}"

cd "$here"
npm ci --no-audit --no-fund --loglevel=error
VELMORIQUE_PAGE_DIR="$build/page" node --test ./*.test.mjs
