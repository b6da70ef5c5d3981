#!/usr/bin/env bash
# `cmake --install` of a built tree, staged under DESTDIR, used as an administrator uses
# the installed package: the program folder holds the station, folvex-pdf,
# folvex-scan-setup and a link to /etc's Setup.ini; the three commands are on PATH; the
# desktop entry starts the installed station and names an icon in every size; the man
# pages, copyright, changelog and metainfo are there. Then, for a fresh account,
# folvex-scan-setup check fails and names serverpath.txt, demo and check make it ready,
# and the installed station reaches its ready state.
#   install_layout_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
station=
trap 'if [ -n "$station" ]; then kill -9 $station 2>/dev/null; fi; rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
program=$(sed -n 's/^FOLVEX_PROGRAM_DIR:PATH=//p' "$build/CMakeCache.txt")
[ "$program" = /opt/folvex-scan ] || fail "program folder $program"
for file in FolvexScan folvex-pdf; do
  [ -x "$stage$program/$file" ] || fail "no executable $program/$file"
done
# Links are absolute, as they cross top-level folders: they are followed inside the stage.
[ "$(readlink "$stage$program/Setup.ini")" = /etc/folvex-scan/Setup.ini ] ||
  fail "the program folder's Setup.ini is no link to /etc/folvex-scan/Setup.ini"
grep -q '^\[DEFAULTPATHS\]' "$stage/etc/folvex-scan/Setup.ini" || fail "Setup.ini has no [DEFAULTPATHS]"
for file in FolvexScan folvex-pdf folvex-scan-setup; do
  [ "$(readlink "$stage/usr/bin/$file")" = "$program/$file" ] || fail "/usr/bin/$file does not lead to $program/$file"
  gzip -t "$stage/usr/share/man/man1/$file.1.gz" 2>/dev/null || fail "no man page for $file"
done
doc=$stage/usr/share/doc/folvex-scan
grep -q '^License: Apache-2.0' "$doc/copyright" 2>/dev/null || fail "no copyright file naming the licence"
zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q '^folvex-scan (' || fail "no changelog.gz"
metainfo=$(ls "$stage"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
if [ -z "$metainfo" ]; then
  fail "no AppStream metainfo"
elif command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 || fail "metainfo: $(cat "$work/metainfo.log")"
fi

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
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" >"$work/entry.log" 2>&1 || fail "desktop entry: $(cat "$work/entry.log")"
fi

# A fresh account, as the installed commands meet it.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen SANE_CONFIG_DIR=$work/sane
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$SANE_CONFIG_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
setup=$stage$program/folvex-scan-setup
serverpath=$HOME/.local/share/FolvexTemp/serverpath.txt
"$setup" check >"$work/check1.out" 2>"$work/check1.err"
[ $? = 1 ] || fail "check without a server path did not exit 1"
grep -qF "$serverpath is missing" "$work/check1.err" || fail "check does not name serverpath.txt: $(cat "$work/check1.err")"
[ "$(wc -l <"$work/check1.err")" = 1 ] || fail "check wrote more than one error line: $(cat "$work/check1.err")"
"$setup" demo >"$work/demo.out" 2>&1 || fail "demo failed: $(cat "$work/demo.out")"
"$setup" check >"$work/check2.out" 2>&1 || fail "check after demo failed: $(cat "$work/check2.out")"
grep -q "^Ready" "$work/check2.out" || fail "check does not say ready: $(cat "$work/check2.out")"

log="$HOME/.local/share/FolvexTemp/FolvexScan/Log Files/FolvexScan_$(LC_ALL=C date +%A).log"
"$stage$program/FolvexScan" >"$work/station.out" 2>&1 &
station=$!
for _ in $(seq 1 300); do grep -q "</Form_Load>  End." "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "</Form_Load>  End." "$log" 2>/dev/null || fail "the installed station did not reach its ready state: $(cat "$work/station.out")"
grep -qF "<GetRemoteScanPath>  sSetupIniPath='$stage$program/Setup.ini'" "$log" || fail "the station did not read the program folder's Setup.ini"
kill -TERM $station
wait $station || fail "the station did not end normally"

[ $failures -eq 0 ] && echo "install layout: all checks passed"
exit $((failures > 0))
