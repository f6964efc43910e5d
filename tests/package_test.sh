#!/bin/sh
# cpack -G DEB gives a package with the usual control fields, the licence as its copyright
# file and a changelog; unpacked into a scratch root, its program runs and its manual page
# reads; lintian, where installed, finds no error in it.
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
# The C library the package asks for is one its program starts with: the newest version the
# binary needs, GLIBC_ABI_DT_RELR (packed relocations, glibc 2.36) among them, which no
# symbol carries for dpkg-shlibdeps to see.
needed=$(readelf -V "$build/velmorique" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\) .*/\1/p' | sort -V | tail -n 1)
if readelf -V "$build/velmorique" | grep -q 'Name: GLIBC_ABI_DT_RELR '; then
  needed=$(printf '%s\n2.36\n' "$needed" | sort -V | tail -n 1)
fi
asked=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -n 's/^ *libc6 (>= \([^)]*\)).*/\1/p' | sort -V | tail -n 1)
dpkg --compare-versions "${asked:-0}" ge "$needed" || {
  echo "the package asks for libc6 ${asked:-of any version}; its program needs glibc $needed"
  exit 1
}
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/velmorique" 1000 </dev/null | grep -q '00000011 11101000'
page=$(ls "$work"/root/usr/share/man/man1/velmorique.1*)
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'velmorique'
doc="$work/root/usr/share/doc/velmorique"
grep -q '^License: Expat$' "$doc/copyright"
grep -q '^Copyright: 2026 the Velmorique developers$' "$doc/copyright"
# The licence's terms whole, as Debian writes a licence: one blank in, an empty line a dot.
sed -n '/^Permission/,$p' "$(dirname "$0")/../LICENSE" | sed 's/^$/./; s/^/ /' >"$work/terms"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | cmp -s - "$work/terms" || {
  echo "the copyright file does not hold the licence as LICENSE has it"
  exit 1
}
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -q '^velmorique (1\.0-1) '
if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -q '^E:' "$work/lintian.log"; then cat "$work/lintian.log"; exit 1; fi
  echo "lintian: $(grep -c '^[WIN]:' "$work/lintian.log" || true) hints, no error"
fi
echo "packaged, unpacked, ran and read"
