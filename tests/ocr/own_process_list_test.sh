#!/bin/sh
# The process-list tests through tests/support/own_process_list.sh, while a program that
# shows itself as FolvexOcr.exe runs outside them (as another build folder's stand-in
# would): they must not see it. Reports itself skipped where the tests cannot get a
# process list of their own (no PID namespaces allowed here).
# Usage: own_process_list_test.sh WRAPPER OCR_TESTS
set -u
wrapper=$1
tests=$2
if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
  echo "[  SKIPPED ] no PID namespace allowed here: the tests share the machine's process list"
  exit 0
fi
bash -c 'exec -a /opt/ElsewhereBuild/FolvexOcr.exe sleep 120' </dev/null >/dev/null 2>&1 &
outside=$!
trap 'kill $outside 2>/dev/null' EXIT
for _ in $(seq 1 50); do
  grep -q FolvexOcr.exe "/proc/$outside/cmdline" 2>/dev/null && break
  sleep 0.1
done
"$wrapper" "$tests" --gtest_filter='ProcessListTest.*'
