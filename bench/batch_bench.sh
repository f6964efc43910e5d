#!/usr/bin/env bash
# Batch speed, in one run: 1,000,000 CR LF entries from a file into a file, for a mixed
# stream (integers, fractions, exponents, radix forms, suffixes, embedded blanks) and for
# plain integers, beside `cat` copying the output, a small C converter reading the same
# entries with strtod and lrint, and (on the integers) a short Python program giving the
# same bytes. Prints the best of several runs each (the machine is shared) and the ratios.
#   bench/batch_bench.sh [build/velmorique]      ENTRIES=n RUNS=n to change the sizes
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/velmorique}")
entries=${ENTRIES:-1000000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

${CC:-cc} -O2 -o "$work/strtod_converter" "$here/strtod_converter.c" -lm
python3 "$here/entries.py" mixed "$entries" > "$work/mixed.txt"
python3 "$here/entries.py" integers "$entries" > "$work/integers.txt"

seconds() {  # best wall time of "$@" over $runs runs
  local best="" start end t
  for _ in $(seq "$runs"); do
    start=$(date +%s%N); "$@"; end=$(date +%s%N)
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "scale=4; $best / 1000000000" | bc
}
ratio() { echo "scale=2; $1 / $2" | bc; }

for shape in mixed integers; do
  in="$work/$shape.txt" out="$work/$shape.out"
  "$binary" < "$in" > "$out"
  grep -q "That number is too large" "$out" && { echo "the $shape stream ends in an error"; exit 1; }
  v=$(seconds sh -c '"$1" < "$2" > "$3"' - "$binary" "$in" "$out")
  c=$(seconds sh -c 'cat "$1" > "$2"' - "$out" "$work/copy")
  s=$(seconds sh -c '"$1" < "$2" > "$3"' - "$work/strtod_converter" "$in" "$work/c.out")
  printf '%s: %d entries, %d output bytes\n' "$shape" "$entries" "$(stat -c %s "$out")"
  printf '  velmorique %ss, cat copy %ss, C strtod+lrint %ss\n' "$v" "$c" "$s"
  printf '  velmorique / C converter: %s   velmorique / cat: %s\n' "$(ratio "$v" "$s")" "$(ratio "$v" "$c")"
  if [ "$shape" = integers ]; then
    python3 "$here/batch_conversion.py" < "$in" > "$work/py.out"
    cmp -s "$out" "$work/py.out" || { echo "the Python baseline does not give the same bytes"; exit 1; }
    cmp -s "$out" "$work/c.out" || { echo "the C baseline does not give the same bytes"; exit 1; }
    p=$(seconds sh -c 'python3 "$1" < "$2" > "$3"' - "$here/batch_conversion.py" "$in" "$work/py.out")
    printf '  python %ss   python / velmorique: %s\n' "$p" "$(ratio "$p" "$v")"
  fi
done
