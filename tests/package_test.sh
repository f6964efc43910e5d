#!/bin/sh
# cpack -G DEB gives a package with the usual control fields; unpacked into a scratch
# root, its program runs and its manual page reads.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/velmorique_*.deb)
for field in Package Version Architecture Maintainer Section Description Depends; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || { echo "no $field in $deb"; exit 1; }
  echo "$field: $value" | head -n 1
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "the dependencies were not read off the binary"; exit 1; }
dpkg-deb -f "$deb" Version | grep -q '^1\.0-1$'
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/velmorique" 1000 </dev/null | grep -q '00000011 11101000'
page=$(ls "$work"/root/usr/share/man/man1/velmorique.1*)
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'velmorique'
echo "packaged, unpacked, ran and read"
