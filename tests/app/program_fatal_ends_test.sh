#!/usr/bin/env bash
# The real program's command line and the ends of its start-up, as an administrator
# meets them: --version and --help answer without a display; each start-up that cannot
# reach the ready state exits with status 1 and logs one error line naming the file or
# folder it looked for and the setup check; a second start exits with status 3 and the
# running station is asked for its window.
set -u
program=$1
source "$(dirname "$0")/program_test_home.sh"

for option in --version --help; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" 2>&1)
  status=$?
  check "$option without a display exits 0" '[ $status = 0 ]'
  check "$option says what it is" '[[ $out == *"Folvex Scan 1."* || $out == *"Usage: FolvexScan"* ]]'
done
"$program" --no-such-option >/dev/null 2>&1
check "an unknown option exits 2" '[ $? = 2 ]'
check "the command line touched no file" '[ ! -e "$log" ]'

# Starts the program, waits for its error line (the box shown after it is closed by
# SIGTERM, as a desktop logging out would) and checks the status and the line.
expect_fatal_end() {
  local name=$1 line=$2
  rm -f "$log"
  "$program" >"$work/$name.out" 2>&1 &
  running=$!
  for _ in $(seq 1 300); do
    grep -q '\*\*\* ERROR \*\*\*' "$log" 2>/dev/null && break
    sleep 0.1
  done
  terminate $running
  wait $running
  local status=$?
  running=
  check "$name: exit status 1" '[ $status = 1 ]'
  check "$name: log line '$line'" 'grep -qF -- "$line" "$log"'
  check "$name: the log line points to the setup check" \
    'grep -F -- "$line" "$log" | grep -qF "Run '\''folvex-scan-setup check'\''"'
}

ini=$HOME/.config/FolvexScan/Scanners.ini
cp "$ini" "$work/Scanners.ini.ready"
mv "$data/serverpath.txt" "$work/serverpath.txt.ready"
expect_fatal_end no_server_path \
  "*** ERROR ***  <LoadUserList>  The folder of the users' inboxes '/FilesToArchive' does not exist: the server root file '$data/serverpath.txt' is missing or empty."

mkdir -p "$work/empty server"
printf '%s\n' "$work/empty server" >"$data/serverpath.txt"  # as echo writes it
expect_fatal_end server_without_inboxes \
  "<LoadUserList>  The folder of the users' inboxes '$work/empty server/FilesToArchive' does not exist: the server root '$work/empty server' comes from '$data/serverpath.txt'."
mv "$work/serverpath.txt.ready" "$data/serverpath.txt"

mkdir -p "$work/remote root"
printf '[DEFAULTPATHS]\r\nRemoteScanPath=%s\r\n' "$work/remote root" >"$HOME/.config/FolvexScan/Setup.ini"
expect_fatal_end remote_root_without_user_folders \
  "<LoadUserList>  The remote scan root '$work/remote root' (RemoteScanPath of Setup.ini) holds no user folders."
rm "$HOME/.config/FolvexScan/Setup.ini"

printf '[Scanners]\nSaneDevices=0\nVirtualScanner=0\n' >"$ini"
expect_fatal_end no_scanner_system "<Form_Load>  No scanner system: SANE did not start or is left out (SaneDevices=0), and the scanner settings '$ini' do not list the virtual scanner"

# SANE runs with no backend at all: it lists nothing.
: >"$SANE_CONFIG_DIR/dll.conf"
printf '[Scanners]\nSaneDevices=1\nVirtualScanner=0\n' >"$ini"
expect_fatal_end no_scanner_listed "<IsScanners>  No scanner is listed: SANE lists no device, and the scanner settings '$ini'"
cp "$work/Scanners.ini.ready" "$ini"

# A second start: status 3, and the running station is asked to show its window.
rm -f "$log"
"$program" >"$work/first.out" 2>&1 &
first=$!
running=$first
wait_until_ready
"$program" >"$work/second.out" 2>&1
status=$?
check "second start: exit status 3" '[ $status = 3 ]'
check "second start: says the station runs" 'grep -q "already runs for this account" "$work/second.out"'
for _ in $(seq 1 50); do grep -q "<ShowWindowInFront>" "$log" && break; sleep 0.1; done
check "the running station was asked for its window" 'grep -q "<ShowWindowInFront>  A second start asked for the window." "$log"'
terminate $first
wait $first
check "the running station then ends normally" '[ $? = 0 ]'
running=

[ $failed = 0 ] || exit 1
