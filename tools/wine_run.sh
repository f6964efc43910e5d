#!/bin/sh
# Runs a Windows program under wine, and knows how wine itself fails.
#   tools/wine_run.sh PROGRAM.exe ARGS...          the program, as wine runs it
#   tools/wine_run.sh --again PROGRAM.exe ARGS...  the same, with standard output and error
#       kept, and run again (at most 3 runs in all) while wine itself fails it
#   tools/wine_run.sh --wine-failure STATUS OUT ERR
#       names and counts wine's own failure that a run ending with STATUS, OUT and ERR
#       (files: what it wrote to standard output and to standard error, or the screen's
#       text in both) shows, and ends with 0; ends with 1 when the run shows none
# Every run shares one wine prefix of its own (WINEPREFIX, by default in the temporary
# folder), made once, under a lock, by the first run that finds it missing; wine's own
# messages are kept out of the program's output. Each failure of wine's own that a test
# saw is a line in VELMORIQUE_WINE_FAILURES (by default beside the prefix), for the checks
# to report.
set -eu
: "${WINEPREFIX:=${TMPDIR:-/tmp}/velmorique-wine-$(id -u)}"
: "${VELMORIQUE_WINE_FAILURES:=$WINEPREFIX.failures}"
export WINEPREFIX WINEDEBUG=-all VELMORIQUE_WINE_FAILURES
# Debian's wine64 package brings the loader but no wine command.
wine=${VELMORIQUE_WINE:-/usr/lib/wine/wine64}

# The ways wine fails a run that the program has no part in: wine that could not start the
# program ends with 1 having written nothing (no status of the program's is 1), and glibc's
# loader in wine's own process can fail an assertion as that process exits, after the
# program ended, giving 127 and its message. Any other failure is the program's.
wine_failure() {
  if [ "$1" = 1 ] && [ ! -s "$2" ] && [ ! -s "$3" ]; then
    echo "wine did not start the program"
  elif grep -q "Inconsistency detected by ld.so" "$2" "$3"; then
    echo "wine's loader failed as wine exited"
  else
    return 1
  fi
}

# seen_wine_failure STATUS OUT ERR: wine's own failure named, and a line for the checks' count.
seen_wine_failure() {
  what=$(wine_failure "$@") || return 1
  echo "$what" >>"$VELMORIQUE_WINE_FAILURES"
  echo "$what"
}

make_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot.exe --init >/dev/null 2>&1' sh "$wine"
}

# run_again PROGRAM ARGS...: standard output and error go to files, so that what the run
# wrote can be looked at before it is passed on; standard input is none, since a second run
# could not read it again (a test program reads none).
run_again() {
  kept=$(mktemp -d)
  trap 'rm -rf "$kept"' EXIT
  runs=0
  while :; do
    runs=$((runs + 1))
    status=0
    "$wine" "$@" >"$kept/out" 2>"$kept/err" </dev/null || status=$?
    [ "$status" -ne 0 ] && what=$(seen_wine_failure "$status" "$kept/out" "$kept/err") && [ "$runs" -lt 3 ] || break
    echo "wine_run.sh: wine itself failed ($what); running the program again" >&2
  done
  cat "$kept/out"
  cat "$kept/err" >&2
  return "$status"
}

case "${1:-}" in
--wine-failure)
  shift
  seen_wine_failure "$@"
  ;;
--again)
  shift
  make_prefix
  run_again "$@"
  ;;
*)
  make_prefix
  exec "$wine" "$@"
  ;;
esac
