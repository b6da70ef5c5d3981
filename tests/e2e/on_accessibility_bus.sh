#!/bin/sh
# Runs a test program as on a desktop with a screen reader: on a display of its own
# (Xvfb), with a private session bus and the accessibility (AT-SPI) bus on it, and Qt's
# AT-SPI bridge switched on, as a running screen reader switches it on.
# usage: on_accessibility_bus.sh PROGRAM [ARGUMENT...]
set -eu
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "on_accessibility_bus.sh: $tool is missing" >&2; exit 1; }
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  status=0
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" || status=$?
  kill "$launcher" 2>/dev/null || true
  exit "$status"' on_accessibility_bus "$@"
