#!/usr/bin/env bash
# bench/ocr_timing_benchmark.sh [BUILD_DIR] [PAGES...]: the time folvex-ocr takes against
# Debian's ocrmypdf, both as whole processes on the same files in one run: 300 dpi
# black-and-white TIFFs (Group 4) of printed A4 pages (build/bench/make-text-tiff) of 10
# and 100 pages unless other counts are given. folvex-ocr with orientation detection (its
# default, as the station's usual ticket AutoRotateON), ocrmypdf by default (no rotation)
# and with --rotate-pages; with WITHOUT_ROTATION=1 also folvex-ocr --no-rotate, with
# BEFORE=PROGRAM also that folvex-ocr (another build's, say main's) with orientation
# detection, so that a change is measured in the same run as its peers. For each: wall time,
# processor time (user + system, the children's included) and peak memory (the largest
# process's, /usr/bin/time). The machine's load (uptime) is printed before and after:
# the figures mean something only on an idle machine. Not run by the tests. Installs
# ocrmypdf (as root) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100)
source bench/ocr_bench_setup.sh

echo "load before: $(uptime)"
printf '| pages | program | wall s | cpu s | peak KB |\n|---|---|---|---|---|\n'
run() {  # PAGES LABEL COMMAND...
  local pages=$1 label=$2
  shift 2
  rm -f out.pdf
  /usr/bin/time -f '%e %U %S %M' -o time.txt "$@" >/dev/null 2>run.log || { echo "$label failed:"; cat run.log; return 1; }
  read -r wall user sys peak <time.txt
  printf '| %s | %s | %s | %.2f | %s |\n' "$pages" "$label" "$wall" "$(echo "$user + $sys" | bc)" "$peak"
}

for pages in "${counts[@]}"; do
  "$maker" bw "$pages" 300 "bw$pages.tif" "bw$pages.txt" 2>/dev/null
  if [ -n "${BEFORE:-}" ]; then
    run "$pages" "folvex-ocr before (orientation on)" "$BEFORE" convert "bw$pages.tif" out.pdf
  fi
  run "$pages" "folvex-ocr (orientation on)" "$ocr" convert "bw$pages.tif" out.pdf
  if [ -n "${WITHOUT_ROTATION:-}" ]; then
    run "$pages" "folvex-ocr --no-rotate" "$ocr" convert --no-rotate "bw$pages.tif" out.pdf
  fi
  run "$pages" "ocrmypdf" ocrmypdf -q -l eng --output-type pdf "bw$pages.tif" out.pdf
  run "$pages" "ocrmypdf --rotate-pages" ocrmypdf -q -l eng --rotate-pages --output-type pdf "bw$pages.tif" out.pdf
done
echo "load after: $(uptime)"
