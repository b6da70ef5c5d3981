#!/usr/bin/env bash
# The Debian packages as CPack builds them from the build tree (the station and its
# optional OCR program): /opt is not the packages',
# Setup.ini is a configuration file under /etc, the documents Debian asks for are there,
# and lintian reports no error (overrides state why the program folder lies in /opt).
#   debian_package_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/folvex-scan_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/entries"
grep -qx './opt/' "$work/entries" && fail "the package holds an entry for /opt itself"
grep -qx './opt/folvex-scan/FolvexScan' "$work/entries" || fail "no /opt/folvex-scan/FolvexScan"
for entry in ./usr/share/doc/folvex-scan/copyright ./usr/share/doc/folvex-scan/changelog.gz \
  ./usr/share/man/man1/folvex-scan-setup.1.gz ./usr/bin/folvex-scan-setup; do
  grep -qx "$entry" "$work/entries" || fail "no $entry"
done
[ "$(dpkg-deb -f "$deb" Package)" = folvex-scan ] || fail "control part unreadable"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles" 2>/dev/null
[ "$(cat "$work/conffiles")" = /etc/folvex-scan/Setup.ini ] || fail "conffiles: $(cat "$work/conffiles")"
ocr_deb=$(ls "$work"/folvex-scan-ocr_*.deb)
dpkg-deb -c "$ocr_deb" | awk '{print $6}' >"$work/ocr-entries"
for entry in ./opt/folvex-scan/FolvexOcr.exe ./opt/folvex-scan/RTK.dll ./usr/share/doc/folvex-scan-ocr/copyright \
  ./usr/bin/folvex-ocr ./usr/share/man/man1/folvex-ocr.1.gz ./usr/lib/systemd/system/folvex-ocr.service \
  ./usr/lib/systemd/system/folvex-ocr@.service \
  ./usr/lib/sysusers.d/folvex-ocr.conf; do
  grep -qx "$entry" "$work/ocr-entries" || fail "no $entry in the OCR package"
done
grep -qx './opt/' "$work/ocr-entries" && fail "the OCR package holds an entry for /opt itself"
dpkg-deb -f "$ocr_deb" Depends | grep -q 'libhiredis' || fail "the OCR package does not depend on hiredis"
if command -v lintian >/dev/null; then
  for package in "$deb" "$ocr_deb"; do
    lintian --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1
    grep '^E: ' "$work/lintian.log" && fail "lintian reports errors on $(basename "$package")"
  done
else
  echo "lintian is not installed: not run"
fi

[ $failures -eq 0 ] && echo "debian package: all checks passed"
exit $((failures > 0))
