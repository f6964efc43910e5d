#!/usr/bin/env bash
# The page's batch speed beside the native program's, in one run: about 1 MB of mixed CR LF
# entries (ENTRIES=n: n whole entries instead), through the native binary and through the
# page in headless Chromium (see web_batch_bench.mjs). Prints the times and their ratio.
#   bench/web_batch_bench.sh [build/velmorique] [build-web/page]     RUNS=n to change the count,
#                                                                    BUILD=asyncify for the page's other build,
#                                                                    ENTRIES=1000000 for a batch of 10^6 entries,
#                                                                    TRACE=1 for where the page's time goes instead
#                                                                    (web_batch_trace.mjs; no native run),
#                                                                    JS_FLAGS="--no-liftoff" for flags of the browser's engine
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/velmorique}")
page=$(realpath "${2:-build-web/page}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole entries up to a megabyte, or as many as asked; the stream ends with the input, as a
# file's does.
if [ -n "${ENTRIES:-}" ]; then
  python3 "$here/entries.py" mixed "$ENTRIES" | sed '$d' > "$work/entries.txt"
else
  python3 "$here/entries.py" mixed 200000 > "$work/mixed.txt"
  head -c 1000000 "$work/mixed.txt" | sed '$d' > "$work/entries.txt"
fi
(cd "$here/../tests/web" && npm ci --no-audit --no-fund --loglevel=error)
if [ "${TRACE:-0}" = 1 ]; then
  VELMORIQUE_PAGE_DIR="$page" node "$here/web_batch_trace.mjs" "$work/entries.txt"
else
  VELMORIQUE_PAGE_DIR="$page" node "$here/web_batch_bench.mjs" "$binary" "$work/entries.txt"
fi
