#!/usr/bin/env bash
# The page's batch speed beside the native program's, in one run: about 1 MB of mixed CR LF
# entries, through the native binary and through the page in headless Chromium (see
# web_batch_bench.mjs). Prints the times and their ratio.
#   bench/web_batch_bench.sh [build/velmorique] [build-web/page]     RUNS=n to change the count,
#                                                                    BUILD=asyncify for the page's other build,
#                                                                    JS_FLAGS="--no-liftoff" for flags of the browser's engine
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/velmorique}")
page=$(realpath "${2:-build-web/page}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole entries up to a megabyte; the stream ends with the input, as a file's does.
python3 "$here/entries.py" mixed 200000 > "$work/mixed.txt"
head -c 1000000 "$work/mixed.txt" | sed '$d' > "$work/entries.txt"
(cd "$here/../tests/web" && npm ci --no-audit --no-fund --loglevel=error)
VELMORIQUE_PAGE_DIR="$page" node "$here/web_batch_bench.mjs" "$binary" "$work/entries.txt"
