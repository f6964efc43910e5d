#!/bin/sh
# Runs a Windows program under wine: tools/wine_run.sh PROGRAM.exe ARGS...
# Every run shares one wine prefix of its own (WINEPREFIX, by default in the temporary
# folder), made once, under a lock, by the first run that finds it missing; wine's own
# messages are kept out of the program's output.
set -eu
: "${WINEPREFIX:=${TMPDIR:-/tmp}/velmorique-wine-$(id -u)}"
export WINEPREFIX WINEDEBUG=-all
# Debian's wine64 package brings the loader but no wine command.
wine=${VELMORIQUE_WINE:-/usr/lib/wine/wine64}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot.exe --init >/dev/null 2>&1' sh "$wine"
fi
exec "$wine" "$@"
