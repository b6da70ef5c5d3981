#!/usr/bin/env bash
# bench/ocr/service_benchmark.sh [BUILD_DIR]: the OCR service (folvex-ocr serve) on a
# server root of its own, as whole processes. Not run by the tests.
#
# 1. The look: IMAGES one-page images (default 1000) are queued over USERS users (default
#    10) in steps of a tenth, without markers, so that the service only looks; after each
#    step the seconds of its look are read from its metrics file (folvex_ocr_look_seconds):
#    the first look after a step (which counts the new images' pages) and a later one
#    (status only). Per image, the look's time stays flat as the queue grows.
# 2. Throughput: THROUGHPUT_IMAGES images (default 40) over the users, with markers, taken by
#    1, 2 and 4 services at once (SERVICES="1 2 4"); the wall time until every document is
#    in its inbox, and pages a minute. SERVICE_ARGS is given to every service (for
#    another way of claiming, e.g. SERVICE_ARGS="--redis unix:/run/redis/redis.sock").
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
images=${IMAGES:-1000}
users=${USERS:-10}
throughputImages=${THROUGHPUT_IMAGES:-40}
services=${SERVICES:-1 2 4}
cmake --build "$build" --target folvex-ocr make-text-tiff >/dev/null
ocr=$(realpath "$build/folvex-ocr")
maker=$(realpath "$build/bench/make-text-tiff")
work=$(mktemp -d /tmp/folvex-ocr-service-bench-XXXXXX)
pids=()
cleanup() {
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
"$ocr" serve "$work/look" --metrics "$work/look.prom" 2>/dev/null &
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
  wait_for_look "$work/look.prom"
  later=$(metric "$work/look.prom" folvex_ocr_look_seconds)
  printf '| %d | %s | %s | %.3f |\n' "$queued" "$first" "$later" "$(echo "$later * 1000000 / $queued" | bc -l)"
done
kill "${pids[@]}"
wait 2>/dev/null || true
pids=()

echo
echo "## Throughput, $throughputImages one-page images over $users users ${SERVICE_ARGS:-(folder claims)}"
echo
echo "| services | wall s | pages a minute |"
echo "|---|---|---|"
for count in $services; do
  root "$work/run$count"
  for ((k = 1; k <= throughputImages; k++)); do
    cp "$work/page.tif" "$work/run$count/OcrQueue/user $((k % users + 1))/page $k.tif"
  done
  for ((u = 1; u <= users; u++)); do : >"$work/run$count/OcrQueue/user $u/message.msg"; done
  start=$(date +%s.%N)
  for ((s = 0; s < count; s++)); do
    # shellcheck disable=SC2086
    "$ocr" serve "$work/run$count" ${SERVICE_ARGS:-} 2>/dev/null &
    pids+=($!)
  done
  while [ "$(find "$work/run$count/FilesToArchive" -name '*.pdf' | wc -l)" -lt "$throughputImages" ]; do sleep 0.2; done
  end=$(date +%s.%N)
  kill "${pids[@]}"
  wait 2>/dev/null || true
  pids=()
  wall=$(echo "$end - $start" | bc -l)
  printf '| %d | %.1f | %.1f |\n' "$count" "$wall" "$(echo "$throughputImages * 60 / $wall" | bc -l)"
done
