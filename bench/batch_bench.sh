#!/usr/bin/env bash
# Batch speed: 1,000,000 CR LF entries from a file into a file, beside `cat` copying the
# output file and a short Python program doing the same conversion, in the same run.
# Prints both ratios (best of several runs each, since the machine is shared).
set -euo pipefail
binary=${1:-build/velmorique}
entries=${ENTRIES:-1000000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$entries" > "$work/in.txt" <<'PY'
import random, sys
random.seed(1)
n = int(sys.argv[1])
out = []
for i in range(n):
    out.append(str(random.randint(-2**31, 2**31 - 1)))
sys.stdout.write("\r\n".join(out) + "\r\n\r\n")
PY

best() {  # best wall time in seconds of "$@" over $runs runs
  local best=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N); "$@"; end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}

run_velmorique() { "$binary" < "$work/in.txt" > "$work/out.txt"; }
run_cat() { cat "$work/out.txt" > "$work/copy.txt"; }
run_python() { python3 "$(dirname "$0")/batch_conversion.py" < "$work/in.txt" > "$work/py.txt"; }

run_velmorique
run_python
cmp -s "$work/out.txt" "$work/py.txt" || { echo "the Python baseline does not give the same bytes"; exit 1; }

v=$(best run_velmorique)
c=$(best run_cat)
p=$(best run_python)
printf 'entries: %d, output: %d bytes\n' "$entries" "$(stat -c %s "$work/out.txt")"
printf 'velmorique %.3f s, cat copy %.3f s, python %.3f s\n' "$v" "$c" "$p"
printf 'velmorique / cat: %.2f (goal: at most 5)\n' "$(echo "$v / $c" | bc -l)"
printf 'python / velmorique: %.2f (goal: at least 10)\n' "$(echo "$p / $v" | bc -l)"
