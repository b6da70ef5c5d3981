#!/usr/bin/env bash
# folvex-scan-setup's commands on homes of their own: server PATH writes serverpath.txt
# only for a folder holding FilesToArchive, whole and without a line end; scanner default
# takes only a listed name (the virtual scanner is listed by choosing it); check names
# the first blocking reason with the command that fixes it, exits 0 once ready and
# changes nothing in the home.
#   setup_commands_test.sh FOLVEX_SCAN_SETUP
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }
export HOME=$work/home SANE_CONFIG_DIR=$work/sane
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" "$SANE_CONFIG_DIR"
: >"$SANE_CONFIG_DIR/dll.conf"  # SANE without backends: it lists nothing
serverpath=$HOME/.local/share/FolvexTemp/serverpath.txt
ini=$HOME/.config/FolvexScan/Scanners.ini
run() { "$tool" "$@" >"$work/out" 2>"$work/err"; }

case="check on a new account changes nothing"
mkdir -p "$HOME/.local/share"  # the desktop's own data folder, there on every account
before=$(find "$HOME" | sort)
run check
[ $? = 1 ] || fail "exit status"
grep -qF "Working folder: $HOME/.local/share/FolvexTemp (not there)" "$work/out" || fail "$(cat "$work/out")"
grep -qF "Settings folder: $HOME/Documents (not there)" "$work/out" || fail "$(cat "$work/out")"
[ "$(find "$HOME" | sort)" = "$before" ] || fail "the home changed: $(find "$HOME" | sort)"

case="server without FilesToArchive"
mkdir -p "$work/not a server"
run server "$work/not a server"
[ $? = 1 ] || fail "exit status $?"
grep -qF "$work/not a server/FilesToArchive does not exist" "$work/err" || fail "$(cat "$work/err")"
[ ! -e "$serverpath" ] || fail "serverpath.txt was written"

case="server with spaces and non-ASCII letters"
server="$work/Dokumentenablage Zürich"
mkdir -p "$server/FilesToArchive/"{anna,bob,"front desk"}
(cd "$work" && run server "./Dokumentenablage Zürich/") || fail "exit status $?: $(cat "$work/err")"
[ "$(cat "$serverpath")" = "$server" ] || fail "serverpath.txt holds '$(cat "$serverpath")'"
[ "$(tail -c 1 "$serverpath" | od -An -c | tr -d ' ')" != '\n' ] || fail "serverpath.txt ends with a line break"
grep -q ": 3 (anna, bob, front desk)" "$work/out" || fail "$(cat "$work/out")"

case="check without a scanner"
run check
[ $? = 1 ] || fail "exit status"
grep -q "^Inboxes in $server/FilesToArchive: 3" "$work/out" || fail "$(cat "$work/out")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one error line: $(cat "$work/err")"
grep -q "No scanner is listed. Fix: folvex-scan-setup scanner default \"Folvex Virtual Scanner\"" "$work/err" ||
  fail "$(cat "$work/err")"

case="scanner default of a name not listed"
run scanner default "Noname frontend-tester (test:0)"
[ $? = 1 ] || fail "exit status"
[ ! -e "$ini" ] || fail "Scanners.ini was written"

case="scanner default of the virtual scanner"
run scanner default "Folvex Virtual Scanner" || fail "exit status $?: $(cat "$work/err")"
grep -qx $'VirtualScanner=1\r' "$ini" && grep -qx $'DefaultSource=Folvex Virtual Scanner\r' "$ini" ||
  fail "Scanners.ini: $(cat "$ini")"
run scanner list
grep -qx "Folvex Virtual Scanner   (default source)" "$work/out" || fail "$(cat "$work/out")"
run check || fail "check not ready: $(cat "$work/out" "$work/err")"

case="remote scan root that cannot be reached"
mkdir -p "$HOME/.config/FolvexScan"
printf '[DEFAULTPATHS]\r\nRemoteScanPath=%s\r\n' "$work/unmounted" >"$HOME/.config/FolvexScan/Setup.ini"
run check
[ $? = 1 ] || fail "exit status"
grep -qF "The remote scan root $work/unmounted (RemoteScanPath of $HOME/.config/FolvexScan/Setup.ini) cannot be reached" \
  "$work/err" || fail "$(cat "$work/err")"
grep -q "^OCR mode: Remote" "$work/out" || fail "$(cat "$work/out")"

case="command line"
run frobnicate
[ $? = 2 ] || fail "an unknown command did not exit 2"
run --help && grep -q "^Usage: folvex-scan-setup" "$work/out" || fail "no --help"

[ $failures -eq 0 ] && echo "folvex-scan-setup: all cases passed"
exit $((failures > 0))
