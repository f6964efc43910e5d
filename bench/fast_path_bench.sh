#!/usr/bin/env bash
# What each fast path buys. The tree as it is, beside the tree with one fast path taken out
# and the plain way in its place (a patch in bench/plain_ways/), on 1,000,000 mixed and
# 1,000,000 integer entries, in one run: whether the two give the same bytes, instructions
# per entry (plain way -> as it is), and the median ratio of paired wall times (as it is
# over the plain way; below 1 is what the fast path saves). "all" takes every fast path out.
#   bench/fast_path_bench.sh [NAME...]     NAME: a patch of bench/plain_ways/ or all
#   RUNS=n (21 pairs)  COUNT=n (100,000 entries under callgrind)  ENTRIES=n (1,000,000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/entries.py" mixed "${ENTRIES:-1000000}" > "$work/mixed.txt"
python3 "$here/entries.py" integers "${ENTRIES:-1000000}" > "$work/integers.txt"

# Builds the program (the default build type) from the tree's files as they are in the
# working copy, with the given patches applied; prints the binary's path.
build() {
  local dir=$1
  shift
  mkdir -p "$dir/src"
  (cd "$root" && git ls-files -z | tar --null -T - -c) | tar -x -C "$dir/src"
  for p in "$@"; do patch -s -d "$dir/src" -p1 < "$p"; done
  cmake -S "$dir/src" -B "$dir/build" -DVELMORIQUE_TESTS=OFF -DVELMORIQUE_BENCH=OFF > "$dir/configure.log"
  cmake --build "$dir/build" --target velmorique -j8 > "$dir/build.log" 2>&1
  echo "$dir/build/velmorique"
}

mapfile -t all < <(cd "$here/plain_ways" && ls ./*.patch | sed 's|^\./||; s|\.patch$||')
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${all[@]}" all)
tree=$(build "$work/tree")
for name in "${names[@]}"; do
  if [ "$name" = all ]; then
    patches=("${all[@]/#/$here/plain_ways/}")
    patches=("${patches[@]/%/.patch}")
  else
    patches=("$here/plain_ways/$name.patch")
  fi
  plain=$(build "$work/plain-$name" "${patches[@]}")
  echo "== $name: the plain way -> as it is"
  "$here/compare_builds.sh" "$plain" "$tree" "$work/mixed.txt" "$work/integers.txt"
done
