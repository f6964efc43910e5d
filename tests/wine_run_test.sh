#!/bin/sh
# tools/wine_run.sh tells wine's own failures from the program's, and runs a program again
# only for wine's: a stand-in for wine (VELMORIQUE_WINE) plays each way a run can end.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
wine_run="$here/tools/wine_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" VELMORIQUE_WINE_FAILURES="$work/failures"
mkdir -p "$WINEPREFIX"
touch "$WINEPREFIX/system.reg"  # no prefix to make
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# named STATUS OUT ERR: what --wine-failure says of such a run, or "the program's".
named() {
  printf '%s' "$2" >"$work/out"
  printf '%s' "$3" >"$work/err"
  "$wine_run" --wine-failure "$1" "$work/out" "$work/err" || echo "the program's"
}
loader="Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion 'ns != LM_ID_BASE || i == nloaded' failed!"
while IFS='|' read -r status out err expected; do
  [ -n "$status" ] || continue
  [ "$err" = LOADER ] && err=$loader
  got=$(named "$status" "$out" "$err")
  [ "$got" = "$expected" ] || fail "status $status, out '$out', err '$err': '$got', not '$expected'"
done <<'CASES'
1|||wine did not start the program
1|Dec...:  ||the program's
1||velmorique: standard output: Access denied.|the program's
255|||the program's
0|||the program's
127|00000011 11101000|LOADER|wine's loader failed as wine exited
127|||the program's
CASES

# A stand-in for wine: the program's statuses come from a list, one a run, with what the
# run writes; wine's own failures among them.
cat >"$work/wine" <<'WINE'
#!/bin/sh
runs=$(($(cat "$WINEPREFIX/runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$WINEPREFIX/runs"
case $(sed -n "${runs}p" "$WINEPREFIX/script") in
start) exit 1 ;;
loader) echo "00000011 11101000"; echo "Inconsistency detected by ld.so: dl-fini.c: 87" >&2; exit 127 ;;
fail) echo "[  FAILED  ] a test"; exit 1 ;;
pass) echo "[  PASSED  ] 1 test"; exit 0 ;;
esac
WINE
chmod +x "$work/wine"
export VELMORIQUE_WINE="$work/wine"

# again "RUNS" STATUS RUNS-MADE FAILURES-COUNTED: --again over runs that end so.
again() {
  printf '%s\n' $1 >"$WINEPREFIX/script"
  rm -f "$WINEPREFIX/runs" "$VELMORIQUE_WINE_FAILURES"
  status=0
  "$wine_run" --again program.exe >"$work/shown" 2>"$work/said" || status=$?
  made=$(cat "$WINEPREFIX/runs")
  counted=$(cat "$VELMORIQUE_WINE_FAILURES" 2>/dev/null | wc -l)
  [ "$status" = "$2" ] && [ "$made" = "$3" ] && [ "$counted" = "$4" ] ||
    fail "runs '$1': status $status, $made runs, $counted counted; not $2, $3, $4"
}
again "pass" 0 1 0
again "start pass" 0 2 1
again "loader start pass" 0 3 2
again "start start start pass" 1 3 3  # wine kept failing: that fails too
again "fail pass" 1 1 0               # the program's own failure is never run again
again "loader fail" 1 2 1
again "start pass" 0 2 1
grep -q "wine itself failed (wine did not start the program); running the program again" "$work/said" ||
  fail "no word of the run again"
grep -q '\[  PASSED  \]' "$work/shown" || fail "the last run's output is not passed on"
[ "$(grep -c PASSED "$work/shown")" = 1 ] || fail "a failed run's output is passed on too"

[ "$failed" = 0 ] && echo "wine's own failures told apart"
exit "$failed"
