#!/bin/sh
# Runs a test program (the rest of the command line) with a process list of its own.
#
# The station looks for the local OCR program in the whole machine's process list, so the
# stand-in programs that one build folder's tests start would be seen by the tests of
# another build folder testing at the same time. Where it is allowed (as root, unless a
# container forbids it) the test runs in a PID namespace of its own with its own /proc:
# it sees only itself and what it starts, and whatever it left running ends with it.
# Elsewhere the tests of every build folder on the machine take turns through one lock
# (a folder under /tmp, locked with flock); a lock that cannot be taken is not waited for.
#
# Inside the namespace this script is its first process: it runs the test as its child
# and collects the exit status of every process left to it, as the first process must.
set -u

if [ "${FOLVEX_OWN_PROCESS_LIST:-}" = inside ]; then
  "$@"
  exit $?
fi

if unshare --pid --fork --mount-proc true 2>/dev/null; then
  # --kill-child: when unshare itself is killed (a test timeout), everything in the
  # namespace ends too.
  FOLVEX_OWN_PROCESS_LIST=inside exec unshare --pid --fork --mount-proc --kill-child "$0" "$@"
fi

lock=/tmp/folvex-process-list.lock
mkdir -p "$lock" 2>/dev/null && chmod 1777 "$lock" 2>/dev/null
if [ -d "$lock" ] && command -v flock >/dev/null; then
  # -o: the test and the programs it starts do not hold the lock themselves.
  exec flock -o "$lock" "$@"
fi
exec "$@"
