#!/usr/bin/env bash
# bench/ocr/service_benchmark.sh [BUILD_DIR]: the OCR service (folvex-ocr serve) on a
# server root of its own, as whole processes. Not run by the tests.
#
# 1. The look: IMAGES one-page images (default 1000) are queued over USERS users (default
#    10) in steps of a tenth, without markers, so that the service only looks; after each
#    step the seconds of its look are read from its metrics file (folvex_ocr_look_seconds):
#    the first look after a step (which counts the new images' pages) and the shortest of
#    three later ones (status only). Per image, the look's time stays flat as the queue grows.
# 2. Throughput: THROUGHPUT_IMAGES images (default 40) over the users, with markers, taken
#    by 1, 2 and 4 services at once (SERVICES="1 2 4"; empty for none), choosing their
#    images by the folder claims alone and through a work list in a redis-server of the
#    script's own on a local socket (CLAIMS="folder redis"); the wall time until every
#    document is in its inbox, pages a minute, and the services' processor seconds a page
#    (from /proc). SERVICE_ARGS is given to every service.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
images=${IMAGES:-1000}
users=${USERS:-10}
throughputImages=${THROUGHPUT_IMAGES:-40}
services=${SERVICES-1 2 4}
claims=${CLAIMS:-folder redis}
cmake --build "$build" --target folvex-ocr make-text-tiff >/dev/null
ocr=$(realpath "$build/folvex-ocr")
maker=$(realpath "$build/bench/make-text-tiff")
work=$(mktemp -d /tmp/folvex-ocr-service-bench-XXXXXX)
pids=()
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0  # not in a background subshell
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$maker" bw 1 300 "$work/page.tif" "$work/page.txt" >/dev/null

# root ROOT: a server root with the users' inboxes and queue folders.
root() {
  local root=$1 u
  for ((u = 1; u <= users; u++)); do
    mkdir -p "$root/FilesToArchive/user $u" "$root/OcrQueue/user $u"
  done
}

# metric FILE NAME: the value of a metric, once the file has it.
metric() {
  awk -v name="$2" '$1 == name { print $2 }' "$1" 2>/dev/null
}

# wait_for_look FILE: waits for a look after now (the file is written at every look).
wait_for_look() {
  local before
  before=$(stat -c %Y.%y "$1" 2>/dev/null || true)
  while [ "$(stat -c %Y.%y "$1" 2>/dev/null || true)" = "$before" ]; do sleep 0.1; done
}

echo "## The look, $images one-page images over $users users (no markers: looks only)"
echo
echo "| images queued | first look s | later look s | later look µs per image |"
echo "|---|---|---|---|"
root "$work/look"
# Each service replaces its background subshell (exec), so that its process number is $!.
(exec "$ocr" serve "$work/look" --metrics "$work/look.prom" 2>/dev/null) &
pids+=($!)
step=$((images / 10))
queued=0
while [ "$queued" -lt "$images" ]; do
  for ((k = 0; k < step; k++)); do
    queued=$((queued + 1))
    cp "$work/page.tif" "$work/look/OcrQueue/user $((queued % users + 1))/page $queued.tif"
  done
  # The images settle for a second; the look after that counts their pages.
  wait_for_look "$work/look.prom"
  wait_for_look "$work/look.prom"
  first=$(metric "$work/look.prom" folvex_ocr_look_seconds)
  # The shortest of three later looks: other work on the computer only adds time.
  later=
  for _ in 1 2 3; do
    wait_for_look "$work/look.prom"
    value=$(metric "$work/look.prom" folvex_ocr_look_seconds)
    if [ -z "$later" ] || [ "$(echo "$value < $later" | bc -l)" = 1 ]; then later=$value; fi
  done
  printf '| %d | %s | %s | %.3f |\n' "$queued" "$first" "$later" "$(echo "$later * 1000000 / $queued" | bc -l)"
done
kill "${pids[@]}"
wait 2>/dev/null || true
pids=()

[ -n "$services" ] || exit 0

# cpu_seconds PID: the processor seconds a running process has used.
cpu_seconds() { awk -v t="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print ($12 + $13) / t }' "/proc/$1/stat"; }

echo
echo "## Throughput, $throughputImages one-page images over $users users ${SERVICE_ARGS:-}"
echo
echo "| claims | services | wall s | pages a minute | cpu s a page |"
echo "|---|---|---|---|---|"
for claim in $claims; do
  for count in $services; do
    run=$work/run-$claim-$count
    root "$run"
    for ((k = 1; k <= throughputImages; k++)); do
      cp "$work/page.tif" "$run/OcrQueue/user $((k % users + 1))/page $k.tif"
    done
    for ((u = 1; u <= users; u++)); do : >"$run/OcrQueue/user $u/message.msg"; done
    redis=()
    if [ "$claim" = redis ]; then
      (exec redis-server --port 0 --unixsocket "$run/redis.sock" --dir "$run" --save "" --appendonly no \
        --logfile "$run/redis.log") &
      pids+=($!)
      until [ -S "$run/redis.sock" ]; do sleep 0.05; done
      redis=(--redis "unix:$run/redis.sock")
    fi
    start=$(date +%s.%N)
    workers=()
    for ((s = 0; s < count; s++)); do
      # shellcheck disable=SC2086
      (exec "$ocr" serve "$run" "${redis[@]}" ${SERVICE_ARGS:-} 2>/dev/null) &
      workers+=($!)
      pids+=($!)
    done
    while [ "$(find "$run/FilesToArchive" -name '*.pdf' | wc -l)" -lt "$throughputImages" ]; do sleep 0.2; done
    end=$(date +%s.%N)
    cpu=0
    for pid in "${workers[@]}"; do cpu=$(echo "$cpu + $(cpu_seconds "$pid")" | bc -l); done
    kill "${pids[@]}"
    wait 2>/dev/null || true
    pids=()
    wall=$(echo "$end - $start" | bc -l)
    printf '| %s | %d | %.1f | %.1f | %.2f |\n' "$claim" "$count" "$wall" "$(echo "$throughputImages * 60 / $wall" | bc -l)" \
      "$(echo "$cpu / $throughputImages" | bc -l)"
  done
done
