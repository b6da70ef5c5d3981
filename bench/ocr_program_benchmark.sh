#!/usr/bin/env bash
# bench/ocr_program_benchmark.sh [BUILD_DIR]: folvex-ocr against Debian's ocrmypdf, both
# as whole processes on the same files in one run: a 20-page 300 dpi black-and-white TIFF
# (Group 4) and a 5-page 300 dpi colour TIFF (JPEG) of printed text whose words are known
# (build/bench/make-text-tiff), and folvex-ocr alone on 200 black-and-white pages for its
# peak memory. For each: word accuracy against the known text (the share of the printed
# words, counted with their repeats, that pdftotext finds in the PDF), PDF size, wall and
# cpu time, peak memory (/usr/bin/time -v). Both recognise English without turning pages
# (ocrmypdf's default; folvex-ocr --no-rotate) and with their default parallelism.
# Not run by the tests. Installs ocrmypdf (as root) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source bench/ocr_bench_setup.sh

"$maker" bw 20 300 bw20.tif bw20.txt
"$maker" colour 5 300 colour5.tif colour5.txt
"$maker" bw 200 300 bw200.tif bw200.txt

# accuracy KNOWN.txt OUT.pdf: the share of the known words found in the PDF's text.
accuracy() {
  pdftotext -enc UTF-8 "$2" - | python3 -c '
import collections, re, sys
words = lambda text: re.findall(r"[0-9a-z]+", text.lower())
known = collections.Counter(words(open(sys.argv[1]).read()))
found = collections.Counter(words(sys.stdin.read()))
print("%.4f" % (sum((known & found).values()) / sum(known.values())))' "$1"
}

printf '| input | program | word accuracy | PDF bytes | wall s | cpu s | peak KB |\n|---|---|---|---|---|---|---|\n'
run() {  # LABEL PROGRAM KNOWN OUT COMMAND...
  local label=$1 program=$2 known=$3 out=$4
  shift 4
  rm -f "$out"
  /usr/bin/time -v -o time.txt "$@" >/dev/null 2>run.log || { echo "$program failed on $label:"; cat run.log; return 1; }
  local wall cpu peak
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' time.txt)
  cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f", u + s }' time.txt)
  peak=$(awk -F': ' '/Maximum resident/ { print $2 }' time.txt)
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$program" "$(accuracy "$known" "$out")" \
    "$(stat -c %s "$out")" "$wall" "$cpu" "$peak"
}

run "20 pages B/W" folvex-ocr bw20.txt ours-bw20.pdf "$ocr" convert --no-rotate bw20.tif ours-bw20.pdf
run "20 pages B/W" ocrmypdf bw20.txt theirs-bw20.pdf ocrmypdf -q -l eng --output-type pdf bw20.tif theirs-bw20.pdf
run "5 pages colour" folvex-ocr colour5.txt ours-colour5.pdf "$ocr" convert --no-rotate colour5.tif ours-colour5.pdf
run "5 pages colour" ocrmypdf colour5.txt theirs-colour5.pdf ocrmypdf -q -l eng --output-type pdf colour5.tif theirs-colour5.pdf
run "200 pages B/W" folvex-ocr bw200.txt ours-bw200.pdf "$ocr" convert --no-rotate bw200.tif ours-bw200.pdf

# Blank-page detection on against off, same pages (separator detection is always on: on
# a page of text it only looks through the words already read).
run "20 pages B/W, blank pages off" folvex-ocr bw20.txt ours-blank-off.pdf "$ocr" convert --no-rotate bw20.tif ours-blank-off.pdf
run "20 pages B/W, blank pages on" folvex-ocr bw20.txt ours-blank-on.pdf "$ocr" convert --no-rotate --remove-blank-pages bw20.tif ours-blank-on.pdf

# Pages fed askew: folvex-ocr finds the skew and reads a straightened copy, ocrmypdf with
# --deskew (which re-encodes the page straightened; folvex-ocr keeps the scan's data).
for skew in 1.5 2.5 4; do
  "$maker" bw 2 300 "skew$skew.tif" "skew$skew.txt" "$skew"
  run "2 pages B/W $skew deg askew" folvex-ocr "skew$skew.txt" "ours-skew$skew.pdf" "$ocr" convert "skew$skew.tif" "ours-skew$skew.pdf"
  run "2 pages B/W $skew deg askew" "ocrmypdf --deskew" "skew$skew.txt" "theirs-skew$skew.pdf" \
    ocrmypdf -q -l eng --deskew --output-type pdf "skew$skew.tif" "theirs-skew$skew.pdf"
done
