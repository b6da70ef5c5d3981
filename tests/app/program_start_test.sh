#!/usr/bin/env bash
# Starts the real program on a temporary home with the virtual scanner as the default
# source: it creates its working folders and its day log and reaches its ready state; a
# second copy started meanwhile ends at once without touching a file; SIGTERM ends the
# first through its shutdown, which writes Settings.ini.
set -u
program=$1
work=$(mktemp -d)
trap 'kill -9 $first 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SANE_CONFIG_DIR=$work/sane QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME/.config/FolvexScan" "$XDG_RUNTIME_DIR" "$SANE_CONFIG_DIR"
printf '[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n' \
  >"$HOME/.config/FolvexScan/Scanners.ini"
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=$((failed + 1)); fi; }

data=$HOME/.local/share/FolvexTemp
server=$work/server  # the server root, with its users' root
mkdir -p "$data" "$server/FilesToArchive"
printf '%s' "$server" >"$data/serverpath.txt"
log="$data/FolvexScan/Log Files/FolvexScan_$(LC_ALL=C date +%A).log"
"$program" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1 300); do
  grep -q "</Form_Load>  End." "$log" 2>/dev/null && break
  sleep 0.1
done
check "start-up finished" 'grep -q "</Form_Load>  End." "$log"'
check "ScanTemp and ScanErrors exist" '[ -d "$data/ScanTemp" ] && [ -d "$data/ScanErrors" ]'
check "header written once" '[ "$(grep -c "Initialized Logging" "$log")" = 1 ]'
for line in "<Form_Load>  Start." "<Form_Load>  sServerPath='$server'" \
  "<Form_Load>  sArchivePath \\ sTargetPath ='$server/FilesToArchive/" \
  "<Form_Load>  sTempPath='$data/ScanTemp'" "<Form_Load>  sErrorPath='$data/ScanErrors'" \
  "<Form_Load>  sRemoteScanPath=''"; do
  check "log has: $line" 'grep -qF "$line" "$log"'
done

# The first copy's timer writes its own log meanwhile; the second copy's header would
# show as a second one.
snapshot() { find "$HOME" "$XDG_RUNTIME_DIR" ! -path "$log" -printf '%p %s %T@\n' | sort; }
before=$(snapshot)
timeout 10 "$program" >"$work/second.out" 2>&1
status=$?
after=$(snapshot)
check "second copy ended at once with status 0" '[ "$status" = 0 ]'
check "second copy touched no file" '[ "$before" = "$after" ]'
check "first copy still runs" 'kill -0 $first 2>/dev/null'
check "second copy wrote no log header" '[ "$(grep -c "Initialized Logging" "$log")" = 1 ]'

kill -TERM $first
for _ in $(seq 1 100); do kill -0 $first 2>/dev/null || break; sleep 0.1; done
check "SIGTERM ended the first copy" '! kill -0 $first 2>/dev/null'
wait $first
check "it exited normally" '[ $? = 0 ]'
keys=$(sed -n 's/=.*//p' "$data/Settings.ini" | tr -d '\r' | tr '\n' ' ')
check "Settings.ini holds the eleven keys in order" \
  '[ "$keys" = "OCRLanguage AutoTrim TrimToSize AutoRotate Previewer RequestName PaperSource Duplex Resolution PaperSize Color " ]'
check "the preferences come from the ready window" \
  'grep -q "^Resolution=300" "$data/Settings.ini" && grep -q "^PaperSize=3" "$data/Settings.ini"'
check "no error was logged" '! grep -q "\*\*\* ERROR \*\*\*" "$log"'

[ $failed = 0 ] || { cat "$work/first.out"; exit 1; }
