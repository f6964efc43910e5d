#!/usr/bin/env bash
# Two builds of the program on the same batch files, in one run: whether they give the same
# bytes, instructions per entry of each (callgrind, bench/instructions_per_entry.sh), and the
# median ratio of paired wall times, candidate over baseline (bench/paired_timer.c), with
# standard input from the file and standard output on /dev/null.
#   bench/compare_builds.sh BASELINE CANDIDATE ENTRIES-FILE...     RUNS=n (21) COUNT=n (100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
baseline=$(realpath "$1")
candidate=$(realpath "$2")
shift 2
runs=${RUNS:-21}
count=${COUNT:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
${CC:-cc} -O2 -Wall -o "$work/paired_timer" "$here/paired_timer.c"

for entries in "$@"; do
  "$baseline" < "$entries" > "$work/baseline.out"
  "$candidate" < "$entries" > "$work/candidate.out"
  if cmp -s "$work/baseline.out" "$work/candidate.out"; then same="the same bytes"; else same="DIFFERENT BYTES"; fi
  base_ir=$("$here/instructions_per_entry.sh" "$baseline" "$entries" "$count")
  cand_ir=$("$here/instructions_per_entry.sh" "$candidate" "$entries" "$count")
  ratio=$("$work/paired_timer" "$runs" "$entries" "$baseline" "$candidate" | sed -n 's/^ratio: \([0-9.]*\).*/\1/p')
  printf '%s: %s; instructions per entry %s -> %s (%s); time ratio %s (median of %d pairs)\n' \
    "$(basename "$entries")" "$same" "$base_ir" "$cand_ir" "$(echo "scale=4; $cand_ir / $base_ir" | bc | xargs printf '%.3f')" "$ratio" "$runs"
done
