#!/usr/bin/env bash
# Runs folvex-pdf, tiff2pdf and img2pdf as whole processes on the same TIFF files, in one
# run, and prints for each its time (the median of five runs, wall clock and cpu; RUNS=n
# for another count), PDF size and peak memory (/usr/bin/time -v), and whether its PDF
# passes qpdf --check. Then folvex-pdf against each peer whose PDF passes (a peer whose
# PDF fails is named and not compared), on each input:
#   - PDF no larger than the peer's,
#   - time: within 1.5x of the peer's; black and white in one strip a page (which
#     folvex-pdf checks code by code and the peers copy unchecked) within 5x of tiff2pdf's,
#   - peak memory at 500 pages within 1.2x of that at 50 pages;
# and that folvex-pdf still refuses a file with a damaged Group 4 page.
# Inputs at 300 dpi black and white (CCITT G4) and 200 dpi colour (JPEG): the virtual
# scanner's A4 pages (plain text and a grid), 200 and 1,000 pages black and white, 50
# colour; 200 pages of dense small print (make-bench-tiff dense); each as the station
# stores them (one strip a page) and the 200 and 50 as other programs do (tiffcp: G4 in
# strips of 25 rows; JPEG in strips of 192 rows with one set of tables a page); 50 and 500
# black-and-white pages for memory.
# On a busy machine the wall-clock times mostly measure waiting (starting a program that
# loads qpdf's libraries costs more waiting than starting tiff2pdf): the cpu times are the
# steadier comparison.
# Usage: bench/pdf_benchmark.sh [BUILD_DIR]   (default build/)
# The peers and the timer are installed here when missing (Debian: img2pdf, time,
# libtiff-tools, qpdf); the station itself needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}

missing=()
for tool_package in img2pdf:img2pdf /usr/bin/time:time tiff2pdf:libtiff-tools tiffcp:libtiff-tools qpdf:qpdf; do
  command -v "${tool_package%%:*}" >/dev/null || missing+=("${tool_package#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  echo "pdf_benchmark: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --build "$build" --target folvex-pdf make-bench-tiff >/dev/null
tool="$build/pdf/folvex-pdf"
make_tiff="$build/bench/make-bench-tiff"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_tiff" bw 200 300 "$work/bw200.tif"
"$make_tiff" dense 200 300 "$work/dense200.tif"
"$make_tiff" bw 1000 300 "$work/bw1000.tif"
"$make_tiff" colour 50 200 "$work/colour50.tif"
"$make_tiff" bw 50 300 "$work/bw50.tif"
"$make_tiff" bw 500 300 "$work/bw500.tif"
tiffcp -c g4 -r 25 "$work/bw200.tif" "$work/bw200-strips.tif"
# Another program's colour pages: RGB rows coded again in JPEG strips of 192 rows.
tiffcp -c none "$work/colour50.tif" "$work/colour50-rgb.tif"
tiffcp -c jpeg -r 192 "$work/colour50-rgb.tif" "$work/colour50-strips.tif"
rm "$work/colour50-rgb.tif"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# run NAME INPUT: runs the converter $runs times; sets secs (median wall-clock time), cpu
# (median user + system time), kb (peak resident memory), bytes (PDF size) and valid (yes
# when qpdf --check passes the PDF).
run() {
  local name=$1 input=$2 out="$work/out.pdf" t c start walls="" cpus=""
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
    walls+="$t"$'\n' cpus+="$c"$'\n'
  done
  secs=$(printf '%s' "$walls" | median)
  cpu=$(printf '%s' "$cpus" | median)
  bytes=$(stat -c %s "$out")
  valid=no
  if qpdf --check "$out" >/dev/null 2>&1; then valid=yes; fi
}

ratio() { awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"; }

inputs=(bw200 dense200 bw1000 bw200-strips colour50 colour50-strips bw50 bw500)
printf '%-20s %-11s %8s %8s %12s %10s %6s\n' input converter "wall s" "cpu s" "PDF bytes" "peak KB" "qpdf"
declare -A S C B K V
for input in "${inputs[@]}"; do
  for name in folvex-pdf tiff2pdf img2pdf; do
    run "$name" "$work/$input.tif"
    S[$input.$name]=$secs C[$input.$name]=$cpu B[$input.$name]=$bytes K[$input.$name]=$kb V[$input.$name]=$valid
    printf '%-20s %-11s %8s %8s %12s %10s %6s\n' "$input.tif" "$name" "$secs" "$cpu" "$bytes" "$kb" \
      "$([ "$valid" = yes ] && echo ok || echo FAILS)"
  done
done
echo
for input in bw200 dense200 bw1000 bw200-strips colour50 colour50-strips; do
  [ "${V[$input.folvex-pdf]}" = yes ] || echo "$input: folvex-pdf's PDF FAILS qpdf --check"
  goal=1.5
  case $input in bw200 | dense200 | bw1000) goal=5 ;; esac
  for peer in tiff2pdf img2pdf; do
    if [ "${V[$input.$peer]}" != yes ]; then
      echo "$input vs $peer: not compared, $peer's PDF fails qpdf --check"
      continue
    fi
    echo "$input vs $peer: size $(ratio "${B[$input.folvex-pdf]}" "${B[$input.$peer]}") (goal <= 1)," \
      "time $(ratio "${S[$input.folvex-pdf]}" "${S[$input.$peer]}") wall," \
      "$(ratio "${C[$input.folvex-pdf]}" "${C[$input.$peer]}") cpu (goal <= $([ $peer = tiff2pdf ] && echo $goal || echo 1.5))"
  done
done
# Eight zero bytes in the middle of the dense pages' data: codes no row can spell.
cp "$work/dense200.tif" "$work/damaged.tif"
size=$(stat -c %s "$work/damaged.tif")
printf '\0\0\0\0\0\0\0\0' | dd of="$work/damaged.tif" bs=1 seek=$((size / 2)) conv=notrunc status=none
if "$tool" "$work/damaged.tif" "$work/damaged.pdf" 2>"$work/err"; then
  echo "damaged Group 4 page: ACCEPTED (goal: refused)"
else
  echo "damaged Group 4 page: refused ($(cat "$work/err"))"
fi
for name in folvex-pdf tiff2pdf img2pdf; do
  echo "$name: peak memory 500 pages / 50 pages = $(ratio "${K[bw500.$name]}" "${K[bw50.$name]}")" \
    "(${K[bw500.$name]} KB / ${K[bw50.$name]} KB)$([ $name = folvex-pdf ] && echo ' (goal <= 1.2)')"
done
