#!/bin/sh
# cmake --install puts the program and its manual page in place, and the page renders
# without warnings.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/velmorique"
page=$(ls "$prefix"/share/man/man1/velmorique.1*)
case "$page" in *.gz) source=$(gzip -dc "$page") ;; *) source=$(cat "$page") ;; esac
warnings=$(printf '%s\n' "$source" | groff -man -ww -z -Tutf8 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
if command -v man >/dev/null 2>&1; then
  manWarnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$manWarnings" ] || { echo "$manWarnings"; exit 1; }
fi
"$prefix/bin/velmorique" 1000 </dev/null | grep -q '00000011 11101000'
echo "installed and rendered"
