#!/usr/bin/env bash
# Starts the real program on a temporary home with the virtual scanner as the default
# source: it creates its working folders and its day log and reaches its ready state; a
# second copy started meanwhile ends at once without touching a file; SIGTERM ends the
# first through its shutdown, which writes Settings.ini.
set -u
program=$1
source "$(dirname "$0")/program_test_home.sh"
"$program" >"$work/first.out" 2>&1 &
first=$!
running=$first
wait_until_ready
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
check "second copy ended at once with status 3" '[ "$status" = 3 ]'
check "second copy touched no file" '[ "$before" = "$after" ]'
check "first copy still runs" 'kill -0 $first 2>/dev/null'
check "second copy wrote no log header" '[ "$(grep -c "Initialized Logging" "$log")" = 1 ]'

terminate $first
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
