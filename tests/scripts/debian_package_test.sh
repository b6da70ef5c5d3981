#!/usr/bin/env bash
# The Debian package as CPack builds it from the build tree: /opt is not the package's,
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
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
  grep '^E: ' "$work/lintian.log" && fail "lintian reports errors"
else
  echo "lintian is not installed: not run"
fi

[ $failures -eq 0 ] && echo "debian package: all checks passed"
exit $((failures > 0))
