#!/usr/bin/env bash
# Start-up cost: `velmorique 1000` beside /bin/true, run in turn many times with
# standard input and output on /dev/null; prints both medians, the median ratio of the
# pairs and the program's peak resident size.   bench/startup_bench.sh [build/velmorique] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/velmorique}")
runs=${2:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
${CC:-cc} -O2 -Wall -o "$work/paired_timer" "$here/paired_timer.c"
"$work/paired_timer" "$runs" /dev/null /bin/true "$binary 1000"
