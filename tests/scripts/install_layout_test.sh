#!/usr/bin/env bash
# `cmake --install` of a built tree, staged under DESTDIR: the program folder holds the
# station, folvex-pdf and Setup.ini; the desktop entry starts the installed station and
# names an icon that the theme folders hold in every size.
#   install_layout_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
program=$(sed -n 's/^FOLVEX_PROGRAM_DIR:PATH=//p' "$build/CMakeCache.txt")
[ "$program" = /opt/folvex-scan ] || fail "program folder $program"
for file in FolvexScan folvex-pdf; do
  [ -x "$stage$program/$file" ] || fail "no executable $program/$file"
done
grep -q '^\[DEFAULTPATHS\]' "$stage$program/Setup.ini" || fail "Setup.ini has no [DEFAULTPATHS]"

entry=$stage/usr/share/applications/FolvexScan.desktop
[ -f "$entry" ] || fail "no desktop entry"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "$program/FolvexScan" ] || fail "Exec is not the installed station"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 32 48 64 128 256; do
  png=$stage/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  # A PNG file: its signature, then the header chunk with width and height.
  header=$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')
  if [ "${header:0:16}" != 89504e470d0a1a0a ]; then
    fail "icon $png is not a PNG file"
  elif [ $((16#${header:32:8})) -ne $size ] || [ $((16#${header:40:8})) -ne $size ]; then
    fail "icon $png is not $size x $size"
  fi
done
[ -z "$(find "$stage" -path '*/bin/*')" ] || fail "files in a bin folder: $(find "$stage" -path '*/bin/*')"

[ $failures -eq 0 ] && echo "install layout: all checks passed"
exit $((failures > 0))
