#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time; a finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds_reader=${FUZZ_SECONDS_READER:-30}
seconds_other=${FUZZ_SECONDS:-20}
CXX=clang++ cmake -S . -B build-fuzz -DVELMORIQUE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
run() {
  local target=$1 seconds=$2
  local corpus="build-fuzz/corpus-$target"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="build-fuzz/$target-" "$corpus" 2>"build-fuzz/$target.log" || {
      tail -n 40 "build-fuzz/$target.log"; exit 1; }
  grep -E '^(#[0-9]+ +DONE|Done)' "build-fuzz/$target.log" | tail -n 1 || true
}
run number_reader_fuzz "$seconds_reader"
run program_input_fuzz "$seconds_other"
run keys_fuzz "$seconds_other"
run command_tail_fuzz "$seconds_other"
run terminfo_fuzz "$seconds_other"
