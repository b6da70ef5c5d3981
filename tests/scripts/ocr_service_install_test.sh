#!/usr/bin/env bash
# The OCR side's install (component ocr), staged under DESTDIR as the package lays it
# out: folvex-ocr on PATH leading to the program folder's FolvexOcr.exe, its man page,
# the account's sysusers.d entry, and the service unit and its template, which run as the
# account folvex-ocr and which systemd rates at most 2.5 ("OK"). An install into another prefix
# without DESTDIR stops before writing any file.
#   ocr_service_install_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --component ocr --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
program=$(sed -n 's/^FOLVEX_PROGRAM_DIR:PATH=//p' "$build/CMakeCache.txt")
[ "$(readlink "$stage/usr/bin/folvex-ocr")" = "$program/FolvexOcr.exe" ] || fail "/usr/bin/folvex-ocr does not lead to $program/FolvexOcr.exe"
"$stage$program/FolvexOcr.exe" --help >"$work/help.out" 2>&1 || fail "folvex-ocr --help did not exit 0"
grep -q -- "--lease SECONDS" "$work/help.out" || fail "--help does not name --lease: $(cat "$work/help.out")"
gzip -t "$stage/usr/share/man/man1/folvex-ocr.1.gz" 2>/dev/null || fail "no man page for folvex-ocr"
grep -q '^u folvex-ocr ' "$stage/usr/lib/sysusers.d/folvex-ocr.conf" 2>/dev/null || fail "no sysusers.d entry for folvex-ocr"

unit=$stage/usr/lib/systemd/system/folvex-ocr.service
grep -qx 'User=folvex-ocr' "$unit" || fail "the unit does not run as folvex-ocr"
grep -q '^User=root' "$unit" && fail "the unit runs as root"
grep -qx "ExecStart=$program/FolvexOcr.exe serve \${FOLVEX_SERVER_ROOT} \$FOLVEX_OCR_OPTIONS" "$unit" || fail "ExecStart: $(grep ExecStart "$unit")"
# The same unit as a template, for several services on one computer.
template=$stage/usr/lib/systemd/system/folvex-ocr@.service
diff <(grep -v '^Description=' "$unit") <(grep -v '^Description=' "$template") >/dev/null ||
  fail "the template folvex-ocr@.service differs from the unit: $(diff "$unit" "$template" 2>&1 | head -5)"
if command -v systemd-analyze >/dev/null; then
  for file in "$unit" "$template"; do
    rating=$(systemd-analyze security --offline=true "$file" 2>/dev/null | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$rating" ] && awk -v r="$rating" 'BEGIN { exit !(r <= 2.5) }' || fail "systemd-analyze security rates $(basename "$file") ${rating:-unknown}"
  done
fi

if [[ "$program" = /* ]]; then
  cmake --install "$build" --component ocr --prefix "$work/prefix" >"$work/prefix.log" 2>&1 &&
    fail "an install into another prefix with the program folder $program went through"
  [ ! -e "$work/prefix" ] || fail "the refused install wrote $(find "$work/prefix" | head -3)"
fi
exit $((failures > 0))
