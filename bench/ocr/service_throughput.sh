#!/usr/bin/env bash
# bench/ocr/service_throughput.sh [BUILD_DIR]: the OCR service's throughput with 1, 2 and 4
# services on one server root, choosing their images by the folder claims alone and
# through a work list in Redis (a redis-server of the script's own on a local socket).
# Each run queues the same one-page A4 image of printed text (build/bench/make-text-tiff)
# IMAGES times over USERS users, starts the services, and times them until every image
# is a PDF in its inbox; the services' processor time comes from /proc. Not run by the
# tests; it keeps every processor busy, so run it on a quiet computer.
#
#   IMAGES=40 USERS=4 DPI=300 SERVICES="1 2 4" MODES="folder redis"   (the defaults)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
images=${IMAGES:-40}
users=${USERS:-4}
dpi=${DPI:-300}
counts=${SERVICES:-1 2 4}
modes=${MODES:-folder redis}
cmake --build "$build" --target folvex-ocr make-text-tiff >/dev/null
ocr=$(realpath "$build/folvex-ocr")
maker=$(realpath "$build/bench/make-text-tiff")
command -v redis-server >/dev/null || { echo "redis-server is missing (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d /tmp/folvex-ocr-throughput-XXXXXX)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
"$maker" bw 1 "$dpi" "$work/page.tif" "$work/page.txt" >/dev/null 2>&1
ticks=$(getconf CLK_TCK)

# The processor seconds a running process has used.
cpu_seconds() { awk -v t="$ticks" '{ sub(/.*\) /, ""); print ($12 + $13) / t }' "/proc/$1/stat"; }

printf '| claims | services | images | wall s | pages a minute | cpu s a page |\n|---|---|---|---|---|---|\n'
for mode in $modes; do
  for count in $counts; do
    root=$work/root-$mode-$count
    for ((u = 1; u <= users; u++)); do mkdir -p "$root/FilesToArchive/user $u" "$root/OcrQueue/user $u"; done
    for ((n = 0; n < images; n++)); do
      queue="$root/OcrQueue/user $((n % users + 1))"
      cp "$work/page.tif" "$queue/.page $n.tif"
      mv "$queue/.page $n.tif" "$queue/page $n.tif"
    done
    for ((u = 1; u <= users; u++)); do : >"$root/OcrQueue/user $u/message.msg"; done
    options=()
    if [ "$mode" = redis ]; then
      redis-server --port 0 --unixsocket "$root/redis.sock" --dir "$root" --save "" --appendonly no \
        --logfile "$root/redis.log" &
      pids+=($!)
      until [ -S "$root/redis.sock" ]; do sleep 0.05; done
      options=(--redis "unix:$root/redis.sock")
    fi
    start=$(date +%s.%N)
    services=()
    for ((k = 0; k < count; k++)); do
      OMP_THREAD_LIMIT=1 "$ocr" serve "$root" "${options[@]}" 2>>"$root/services.log" &
      services+=($!)
      pids+=($!)
    done
    until [ "$(find "$root/FilesToArchive" -name '*.pdf' | wc -l)" -ge "$images" ]; do sleep 0.2; done
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    cpu=0
    for pid in "${services[@]}"; do cpu=$(echo "$cpu + $(cpu_seconds "$pid")" | bc); done
    stop_all
    delivered=$(find "$root/FilesToArchive" -name '*.pdf' | wc -l)
    [ "$delivered" -eq "$images" ] || echo "warning: $delivered documents for $images images" >&2
    printf '| %s | %d | %d | %.1f | %.1f | %.2f |\n' "$mode" "$count" "$images" "$wall" \
      "$(echo "$images * 60 / $wall" | bc -l)" "$(echo "$cpu / $images" | bc -l)"
  done
done
