#!/bin/sh
# cpack -G ZIP gives a zip of velmorique.exe, the README and the manual as text; the
# program needs no DLL but the system's, and unpacked it runs under wine.
set -eu
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
zip=$(ls "$work"/out/velmorique-*-windows-x86_64.zip)
unzip -q "$zip" -d "$work/root"
folder=$(ls -d "$work"/root/velmorique-*)
ls "$folder" | sort | tr '\n' ' ' | grep -qx 'README.md velmorique.exe velmorique.txt ' || { ls -R "$work/root"; exit 1; }
dlls=$(x86_64-w64-mingw32-objdump -p "$folder/velmorique.exe" | sed -n 's/^.*DLL Name: //p' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "velmorique.exe needs: $dlls"; exit 1; }
grep -q 'VELMORIQUE_PRINTER' "$folder/velmorique.txt"
cr=$(printf '\r')
[ "$(grep -c "$cr\$" "$folder/velmorique.txt")" = "$(wc -l <"$folder/velmorique.txt")" ] || {
  echo "the manual's lines do not all end in CR LF"
  exit 1
}
if [ -x /usr/lib/wine/wine64 ]; then
  "$here/tools/wine_run.sh" --again "$folder/velmorique.exe" 1000 | grep -q '00000011 11101000'
fi
echo "zipped $(basename "$zip"): $(ls "$folder" | tr '\n' ' ')"
