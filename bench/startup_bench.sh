#!/usr/bin/env bash
# Start-up cost: `velmorique 1000` beside /bin/true, run in turn many times with
# standard input and output on /dev/null; prints both medians, the ratio and the
# program's peak resident size.   bench/startup_bench.sh [build/velmorique] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/velmorique}")
runs=${2:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
${CC:-cc} -O2 -o "$work/startup_timer" "$here/startup_timer.c"
"$work/startup_timer" "$runs" /bin/true "$binary 1000"
