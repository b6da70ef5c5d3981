#!/usr/bin/env bash
# Runs the real program under a file-size limit (ulimit -f) with SIGXFSZ at its default,
# as a station whose administrator set limits for its users: saving a Settings.ini that
# has grown past the limit fails like a write to a full disk. The program must not be
# killed by the signal: it ends normally, the old Settings.ini stays whole and no
# temporary file is left beside it.
set -u
program=$1
source "$(dirname "$0")/program_test_home.sh"

# A Settings.ini of 200 KB (notes an administrator keeps in it), the limit 100 KB.
{
  printf '[SCAN]\r\nOCRLanguage=1\r\nPaperSource=1\r\n[Notes]\r\n'
  awk 'BEGIN { for (i = 1; i <= 2000; i++) printf "Note%d=%080d\r\n", i, i }'
} >"$data/Settings.ini"
cp "$data/Settings.ini" "$work/Settings.before"

bash -c 'trap - XFSZ; ulimit -f 100; exec "$0"' "$program" >"$work/station.out" 2>&1 &
station=$!
running=$station
wait_until_ready
check "start-up finished under the limit" 'grep -q "</Form_Load>  End." "$log"'
terminate $station
wait $station
status=$?
check "the program ended normally, not by SIGXFSZ (status $status)" '[ "$status" = 0 ]'
check "Settings.ini is whole as it was" 'cmp -s "$data/Settings.ini" "$work/Settings.before"'
check "no temporary file is left beside it" \
  '[ -z "$(find "$data" -maxdepth 1 -name ".Settings.ini*")" ]'

[ $failed = 0 ] || { cat "$work/station.out"; exit 1; }
