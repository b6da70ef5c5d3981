#!/usr/bin/env bash
# scripts/demo-setup (folvex-scan-setup demo) on homes of its own: a first use gets the
# demo office; a person's own serverpath.txt or Scanners.ini is never changed; a second
# use changes nothing.
#   demo_setup_test.sh SOURCE_DIR FOLVEX_SCAN_SETUP
set -u
setup=$1/scripts/demo-setup
export FOLVEX_SCAN_SETUP=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

# Runs demo-setup for a home of the case; XDG_* as given after the case name.
run_setup() {
  (unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home "$@"; "$setup" >"$work/$case.out" 2>&1)
}
new_home() {
  case=$1
  home=$work/$case
  mkdir -p "$home"
  data=$home/.local/share/FolvexTemp
  ini=$home/.config/FolvexScan/Scanners.ini
}
expect_status() { [ "$1" -eq "$2" ] || fail "exit status $1, expected $2: $(cat "$work/$case.out")"; }
checksum() { find "$home" -type f -exec md5sum {} + | sort; }

new_home fresh
run_setup
expect_status $? 0
[ "$(cat "$data/serverpath.txt")" = "$home/FolvexDemo/server" ] || fail "serverpath.txt: $(cat "$data/serverpath.txt")"
[ "$(tail -c 1 "$data/serverpath.txt" | od -An -c | tr -d ' ')" != '\n' ] || fail "serverpath.txt ends with a line break"
for user in "$(id -un)" Alice Bob; do
  [ -d "$home/FolvexDemo/server/FilesToArchive/$user" ] || fail "no inbox for $user"
done
[ "$(ls "$home/FolvexDemo/server/FilesToArchive" | wc -l)" -eq 3 ] || fail "not three inboxes"
grep -qx $'DefaultSource=Folvex Virtual Scanner\r' "$ini" || fail "Scanners.ini names no virtual default: $(cat "$ini")"
grep -qx $'VirtualScanner=1\r' "$ini" || fail "Scanners.ini does not list the virtual scanner"
before=$(checksum)
rmdir "$home/FolvexDemo/server/FilesToArchive/Bob"
run_setup
expect_status $? 0
[ -d "$home/FolvexDemo/server/FilesToArchive/Bob" ] || fail "a second use does not bring back a removed inbox"
[ "$(checksum)" = "$before" ] || fail "a second use changed a file"

new_home own_server
mkdir -p "$data"
printf '/srv/dm' >"$data/serverpath.txt"
before=$(checksum)
run_setup
expect_status $? 3
[ "$(checksum)" = "$before" ] || fail "a file was changed or added"
[ ! -e "$home/FolvexDemo" ] || fail "a demo office was made"

new_home own_scanner
mkdir -p "$(dirname "$ini")"
printf '[Scanners]\r\nDefaultSource=Noname frontend-tester (test:0)\r\n' >"$ini"
before=$(checksum)
run_setup
expect_status $? 3
[ "$(checksum)" = "$before" ] || fail "a file was changed or added"

new_home scanners_ini_without_default
mkdir -p "$(dirname "$ini")"
printf '[VirtualScanner]\r\nFeederPages=5\r\n' >"$ini"
kept=$(md5sum <"$ini")
run_setup
expect_status $? 0
[ "$(md5sum <"$ini")" = "$kept" ] || fail "the person's Scanners.ini was changed"
[ -f "$data/serverpath.txt" ] || fail "no serverpath.txt"

# XDG folders count only when absolute, as in the station.
new_home xdg_folders
run_setup XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME=relative/config
expect_status $? 0
[ -f "$home/data/FolvexTemp/serverpath.txt" ] || fail "XDG_DATA_HOME not followed"
[ -f "$ini" ] || fail "a relative XDG_CONFIG_HOME was not ignored"

# Local text recognition in the demo office needs the OCR program in the program folder
# (a copy of the tool in a folder of its own stands for an installed one).
program=$work/program
mkdir -p "$program"
cp "$FOLVEX_SCAN_SETUP" "$program/"
new_home ocr_without_program
(unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home; "$program/folvex-scan-setup" demo --ocr >"$work/$case.out" 2>&1)
expect_status $? 1
grep -q "FolvexOcr.exe is not there" "$work/$case.out" || fail "no line naming the missing program: $(cat "$work/$case.out")"
[ ! -e "$data/serverpath.txt" ] && [ ! -e "$program/RTK.dll" ] || fail "something was written"
new_home ocr_with_program
printf '#!/bin/sh\n' >"$program/FolvexOcr.exe"
chmod +x "$program/FolvexOcr.exe"
(unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home; "$program/folvex-scan-setup" demo --ocr >"$work/$case.out" 2>&1)
expect_status $? 0
[ -f "$program/RTK.dll" ] || fail "no RTK.dll beside the OCR program"
(unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home; "$program/folvex-scan-setup" check) >"$work/$case.check" 2>&1
grep -q "^OCR mode: Local" "$work/$case.check" || fail "check does not see the local OCR mode: $(cat "$work/$case.check")"
# The script puts the OCR program built beside the tool (folvex-ocr) in place first.
new_home ocr_built
rm -f "$program/FolvexOcr.exe" "$program/RTK.dll"
printf '#!/bin/sh\n# built\n' >"$program/folvex-ocr"
chmod +x "$program/folvex-ocr"
(unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home FOLVEX_SCAN_SETUP=$program/folvex-scan-setup; "$setup" --ocr >"$work/$case.out" 2>&1)
expect_status $? 0
cmp -s "$program/folvex-ocr" "$program/FolvexOcr.exe" && [ -x "$program/FolvexOcr.exe" ] ||
  fail "the built OCR program is not in place as FolvexOcr.exe"
[ -f "$program/RTK.dll" ] || fail "no RTK.dll beside the OCR program"
# Over a person's own setup --ocr stops and says why.
new_home ocr_over_own_setup
mkdir -p "$data"
printf '/srv/dm' >"$data/serverpath.txt"
(unset XDG_DATA_HOME XDG_CONFIG_HOME; export HOME=$home FOLVEX_SCAN_SETUP=$program/folvex-scan-setup; "$setup" --ocr >"$work/$case.out" 2>&1)
expect_status $? 3
grep -q "your own setup is in place" "$work/$case.out" && grep -q "local text recognition is not turned on" "$work/$case.out" ||
  fail "no line saying why: $(cat "$work/$case.out")"

[ $failures -eq 0 ] && echo "demo-setup: all cases passed"
exit $((failures > 0))
