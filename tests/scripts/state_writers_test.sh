#!/usr/bin/env bash
# scripts/state_writers.py on a small tree of its own with the real state headers: a
# field written outside the folders that own it is reported with its line (assignment,
# compound assignment, increment, a clearing call); the owner's writes, start-up's writes
# of the folders, reads and comparisons, and tests/ are not.
#   state_writers_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work" || exit 1
git init -q .
for header in settings/StationFolders.h ocr/OcrState.h scanner/ScannerState.h jobs/ScanJob.h; do
  mkdir -p "$(dirname "$header")"
  cp "$src/$header" "$header"
done
mkdir -p jobs ocr app tests/ocr
cat >jobs/Owner.cpp <<'CPP'
void Owner(W& w) { w.scanJob.nJobNumber += 1; ++w.scanJob.nScanPageCount; w.scanJob.sJobName.Number("x"); }
CPP
cat >app/StartUp.cpp <<'CPP'
void Start(W& w) { w.folders.sTempPath = "/tmp"; }
void Tick(W& w) { w.scanJob.bCancelRequested = false; }
CPP
cat >ocr/Reader.cpp <<'CPP'
bool Read(const W& w) { return w.scanJob.bAddPages == true || w.scanJob.nJobNumber <= 2 || w.scanJob.nScanPageCount != 0; }
// w.scanJob.nJobNumber = 3; in a comment is no write
void Writes(W& w) {
  w.scanJob.nJobNumber = 3;
  w.folders.sSendToUser.clear();
  w.scanJob.nScanPageCount--;
}
CPP
cat >tests/ocr/Fixture.cpp <<'CPP'
void Set(W& w) { w.scanJob.nJobNumber = 7; }
CPP
git add -A

out=$("$src/scripts/state_writers.py")
status=$?
[ "$status" = 1 ] || fail "exit status $status"
expected="app/StartUp.cpp:2: jobs/ScanJob.h
ocr/Reader.cpp:4: jobs/ScanJob.h
ocr/Reader.cpp:5: settings/StationFolders.h
ocr/Reader.cpp:6: jobs/ScanJob.h"
got=$(echo "$out" | sed -E 's/^([^ ]+) writes a field of ([^,]+), .*/\1 \2/' | sort)
[ "$got" = "$expected" ] || fail "reported:
$out"

git rm -q --cached ocr/Reader.cpp app/StartUp.cpp
out=$("$src/scripts/state_writers.py")
[ $? = 0 ] && [ -z "$out" ] || fail "owners' writes reported: $out"

[ "$failures" = 0 ] && echo "all cases passed"
exit $((failures > 0))
