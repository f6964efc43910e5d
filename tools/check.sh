#!/usr/bin/env bash
# Every check of the project, from a fresh Debian machine: installs what the tests need
# (with apt-get, as root or through sudo; otherwise it prints the install line and
# stops), checks the code's layout against .clang-format, then builds and tests with
# g++ (Release) and clang++, both with warnings as errors, under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the fuzz targets for a bounded time, checks the run
# command on a build without the test libraries, builds the web page and runs its browser
# tests, and cross-builds velmorique.exe with mingw-w64 and tests it under wine (its unit
# tests, the zip, and with the g++ build's tests the console in a pseudo-terminal and
# redirected runs against the Unix build).
#   tools/check.sh            FUZZ_SECONDS=n FUZZ_SECONDS_READER=n to change the fuzz time
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
out=build-check

mapfile -t packages < <(grep -v '^#' tools/packages.txt)  # package[:command that will do instead]

step() { printf '\n== %s\n' "$*"; }

install_missing() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "no dpkg-query: not a Debian machine; make sure these are installed: ${packages[*]%%:*}"
    return
  fi
  local missing=() entry package command
  for entry in "${packages[@]}"; do
    package=${entry%%:*}
    command=${entry#*:}
    [ "$command" != "$entry" ] && command -v "$command" >/dev/null 2>&1 && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local install="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    step "installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q && DEBIAN_FRONTEND=noninteractive $install
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    step "installing ${missing[*]}"
    sudo DEBIAN_FRONTEND=noninteractive apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive $install
  else
    echo "These packages are missing; install them and run again:"
    echo "  sudo apt-get update && sudo $install"
    exit 1
  fi
}

# configure_build_test DIR [cmake options...]: a build with warnings as errors, and its tests.
configure_build_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DVELMORIQUE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

install_missing

# Wine's own failures that the tests under wine ran again (tools/wine_run.sh), told at the end.
export VELMORIQUE_WINE_FAILURES="$root/$out/wine-failures"
mkdir -p "$out"
rm -f "$VELMORIQUE_WINE_FAILURES"
wine_failures_seen() {
  if [ -s "$VELMORIQUE_WINE_FAILURES" ]; then
    echo "runs that wine itself failed, run again:"
    sort "$VELMORIQUE_WINE_FAILURES" | uniq -c
  else
    echo "no run that wine itself failed"
  fi
}
trap wine_failures_seen EXIT

step "the layout of the code"
tools/check_format.sh

step "Windows: velmorique.exe cross-built with mingw-w64, its unit tests and its zip under wine"
configure_build_test "$out/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release

step "g++, Release (with velmorique.exe under wine beside the Unix build)"
CXX=g++ configure_build_test "$out/gcc" -DCMAKE_BUILD_TYPE=Release -DVELMORIQUE_WINDOWS_BUILD="$root/$out/windows"

step "clang++, Debug"
CXX=clang++ configure_build_test "$out/clang" -DCMAKE_BUILD_TYPE=Debug

step "the run command without the test libraries"
cmake -S . -B "$out/bare" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DVTERM_LIBRARY=VTERM_LIBRARY-NOTFOUND -DVTERM_INCLUDE_DIR=VTERM_INCLUDE_DIR-NOTFOUND >"$out/bare.log"
grep -q "GoogleTest not found: the unit and end-to-end tests are skipped" "$out/bare.log"
cmake --build "$out/bare" -j"$jobs" >/dev/null
shown=$("$out/bare/velmorique" 1000 </dev/null)
printf '%s\n' "$shown"
grep -q '00000011 11101000' <<<"$shown"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
configure_build_test "$out/asan" -DVELMORIQUE_SANITIZE=ON -DVELMORIQUE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

step "fuzz targets"
tools/run_fuzzers.sh

step "the web page in Chromium"
VELMORIQUE_WEB_REQUIRED=1 tests/web/run.sh "$root/$out/web"

step "every check passed"
