#!/usr/bin/env bash
# Runs folvex-pdf, tiff2pdf and img2pdf as whole processes on the same TIFF files, in one
# run, and prints for each its time (best of five runs; RUNS=n for another count), PDF
# size and peak memory (/usr/bin/time -v), then the ratios the PDF writer is held to:
#   - PDF no larger than the smaller of tiff2pdf's and img2pdf's,
#   - time within 1.5x of tiff2pdf's,
#   - peak memory at 500 pages within 1.2x of that at 50 pages.
# Inputs: a 200-page 300 dpi black-and-white TIFF (CCITT G4), a 50-page colour TIFF (JPEG,
# 200 dpi), and 50- and 500-page black-and-white TIFFs for the memory figures.
# On a busy machine the wall-clock times mostly measure waiting (starting a program that
# loads qpdf's libraries costs more waiting than starting tiff2pdf): the cpu times are the
# steadier comparison.
# Usage: bench/pdf_benchmark.sh [BUILD_DIR]   (default build/; needs tiff2pdf, img2pdf)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
cmake --build "$build" --target folvex-pdf make-bench-tiff >/dev/null
tool="$build/jobs/pdf/folvex-pdf"
make_tiff="$build/bench/make-bench-tiff"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_tiff" bw 200 300 "$work/bw200.tif"
"$make_tiff" colour 50 200 "$work/colour50.tif"
"$make_tiff" bw 50 300 "$work/bw50.tif"
"$make_tiff" bw 500 300 "$work/bw500.tif"

# run NAME INPUT: runs the converter $runs times; sets secs (best wall-clock time), cpu
# (best user + system time), kb (peak resident memory) and bytes (PDF size).
run() {
  local name=$1 input=$2 out="$work/out.pdf" t c start
  secs="" cpu="" kb=0
  for _ in $(seq "$runs"); do
    rm -f "$out"
    case $name in
      folvex-pdf) set -- "$tool" "$input" "$out" ;;
      tiff2pdf) set -- tiff2pdf -o "$out" "$input" ;;
      img2pdf) set -- img2pdf -o "$out" "$input" ;;
    esac
    # /usr/bin/time shows the wall-clock time in hundredths: the clock is read around it.
    start=$(date +%s%N)
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t=$(awk "BEGIN { printf \"%.3f\", ($(date +%s%N) - $start) / 1e9 }")
    c=$(awk -F': ' '/(User|System) time/ { s += $2 } END { print s }' "$work/time")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
    if [ -z "$secs" ] || awk "BEGIN { exit !($t < $secs) }"; then secs=$t; fi
    if [ -z "$cpu" ] || awk "BEGIN { exit !($c < $cpu) }"; then cpu=$c; fi
  done
  bytes=$(stat -c %s "$out")
}

ratio() { awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"; }

printf '%-15s %-11s %8s %8s %12s %10s\n' input converter "wall s" "cpu s" "PDF bytes" "peak KB"
declare -A S C B K
for input in bw200 colour50 bw50 bw500; do
  for name in folvex-pdf tiff2pdf img2pdf; do
    run "$name" "$work/$input.tif"
    S[$input.$name]=$secs C[$input.$name]=$cpu B[$input.$name]=$bytes K[$input.$name]=$kb
    printf '%-15s %-11s %8s %8s %12s %10s\n' "$input.tif" "$name" "$secs" "$cpu" "$bytes" "$kb"
  done
done
echo
for input in bw200 colour50; do
  smallest=${B[$input.tiff2pdf]}
  [ "${B[$input.img2pdf]}" -lt "$smallest" ] && smallest=${B[$input.img2pdf]}
  echo "$input: size folvex-pdf / smaller of the others = $(ratio "${B[$input.folvex-pdf]}" "$smallest") (goal <= 1)," \
    "time folvex-pdf / tiff2pdf = $(ratio "${S[$input.folvex-pdf]}" "${S[$input.tiff2pdf]}") wall," \
    "$(ratio "${C[$input.folvex-pdf]}" "${C[$input.tiff2pdf]}") cpu (goal <= 1.5)"
done
for name in folvex-pdf tiff2pdf img2pdf; do
  echo "$name: peak memory 500 pages / 50 pages = $(ratio "${K[bw500.$name]}" "${K[bw50.$name]}")" \
    "(${K[bw500.$name]} KB / ${K[bw50.$name]} KB)$([ $name = folvex-pdf ] && echo ' (goal <= 1.2)')"
done
