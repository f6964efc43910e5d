#!/usr/bin/env bash
# Instructions per entry of a batch run, counted by callgrind, which gives the same count
# on every run where a shared machine's times wander: the first N entries of a CR LF file
# (100,000 unless told), less a run on no input at all (start-up and end), over N.
#   bench/instructions_per_entry.sh BINARY ENTRIES-FILE [N]
set -euo pipefail
binary=$(realpath "$1")
entries=$2
count=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -n "$count" "$entries" > "$work/entries"
[ "$(wc -l < "$work/entries")" -eq "$count" ] || { echo "$entries holds fewer than $count entries" >&2; exit 1; }

instructions() {  # instructions of one run of the binary on the file $1
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" < "$1" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}
with=$(instructions "$work/entries")
without=$(instructions /dev/null)
echo "scale=1; ($with - $without) / $count" | bc
