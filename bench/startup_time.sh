#!/usr/bin/env bash
# Times the real program from launch to its ready state ("Current Scanner: ..." in the
# status line, written by the scanner check just before start-up logs its end), on a
# temporary home set up as an office's: serverpath.txt naming a server folder whose
# FilesToArchive holds the inboxes of the user running it and two more.
#   bench/startup_time.sh build/FolvexScan [runs] [virtual|sane]
# virtual: the built-in virtual scanner is the default source, SANE left out.
# sane: SANE's "test" device is the default source (SANE_CONFIG_DIR of this script).
# A run that is not ready within LIMIT seconds (default 30) is ended: the script says
# what the log last showed and exits 1.
set -u
program=$(realpath "$1")
runs=${2:-10}
source_kind=${3:-virtual}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run SANE_CONFIG_DIR=$work/sane QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
limit=${LIMIT:-30}
mkdir -p "$XDG_RUNTIME_DIR" "$SANE_CONFIG_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
for user in "$(id -un)" "anna maría" bob; do mkdir -p "$work/server/FilesToArchive/$user"; done
echo test >"$SANE_CONFIG_DIR/dll.conf"
case $source_kind in
  virtual) scanners='[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n' ;;
  sane) scanners='[Scanners]\nSaneDevices=1\nVirtualScanner=0\nDefaultSource=Noname frontend-tester (test:0)\n' ;;
  *) echo "unknown source kind: $source_kind" >&2; exit 2 ;;
esac

times=()
for run in $(seq 1 "$runs"); do
  export HOME=$work/home$run
  data=$HOME/.local/share/FolvexTemp
  mkdir -p "$HOME/.config/FolvexScan" "$data"
  printf "$scanners" >"$HOME/.config/FolvexScan/Scanners.ini"
  printf '%s' "$work/server" >"$data/serverpath.txt"
  log="$data/FolvexScan/Log Files/FolvexScan_$(LC_ALL=C date +%A).log"
  start=$(date +%s%N)
  deadline=$((start + limit * 1000000000))
  "$program" >/dev/null 2>&1 &
  pid=$!
  until grep -q "</Form_Load>  End." "$log" 2>/dev/null; do
    kill -0 $pid 2>/dev/null || { echo "run $run: the program ended before it was ready" >&2; exit 1; }
    if [ "$(date +%s%N)" -gt "$deadline" ]; then
      kill -KILL $pid
      wait $pid 2>/dev/null
      echo "run $run: not ready after $limit s; the log's last line: $(tail -n 1 "$log" 2>/dev/null)" >&2
      exit 1
    fi
    sleep 0.005
  done
  end=$(date +%s%N)
  kill -TERM $pid
  wait $pid
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "launch to ready ($source_kind, $runs runs): min ${sorted[0]} ms, median ${sorted[$((runs / 2))]} ms, max ${sorted[$((runs - 1))]} ms"
