#!/usr/bin/env bash
# bench/ocr_text_benchmark.sh [BUILD_DIR] [PAGES]: how completely and in what order the
# text of folvex-ocr's searchable PDFs comes out, against Debian's ocrmypdf (plain PDF,
# its default PDF/A, and --deskew), the same pages in one run. For each kind of page printed by
# build/bench/make-text-tiff (PAGES pages of each, default 3, 300 dpi black and white unless
# named): straight, skewed (2.5 degrees), speckled, small print (7 point), two columns, and
# straight at 200 dpi. Figures: word recall (the share of the printed words, counted with
# their repeats, that pdftotext finds), reading order (the share of the printed text's
# consecutive word pairs that pdftotext -raw gives consecutive, on each page: the lowest
# page and the mean) and PDF bytes a page (time is bench/ocr_program_benchmark.sh's).
# folvex-ocr's PDFs are PDF/A-2b, with an sRGB profile and XMP metadata; the row of
# ocrmypdf's own default (PDF/A too) is the one to weigh their size against.
# folvex-ocr runs without turning pages (--no-rotate: a skewed page is read straightened
# and shown as scanned). Not run by the tests. Installs ocrmypdf (as root) when it is
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pages=${2:-3}
cmake --build "$build" --target folvex-ocr make-text-tiff >/dev/null
if ! command -v ocrmypdf >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ocrmypdf >/dev/null
fi
ocr=$(realpath "$build/folvex-ocr")
maker=$(realpath "$build/bench/make-text-tiff")
work=$(mktemp -d /tmp/folvex-ocr-text-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# scores KNOWN.txt OUT.pdf PAGES: word recall, lowest and mean reading order of a page.
scores() {
  python3 - "$@" <<'PY'
import collections, re, subprocess, sys
known_text, pdf, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
words = lambda text: re.findall(r"[0-9a-z]+", text.lower())
pdftotext = lambda *args: subprocess.run(["pdftotext", "-enc", "UTF-8", *args, pdf, "-"], capture_output=True,
                                         text=True, check=True).stdout
known_pages = open(known_text).read().split("\f")[:pages]
known = collections.Counter(w for page in known_pages for w in words(page))
found = collections.Counter(words(pdftotext()))
recall = sum((known & found).values()) / sum(known.values())
pairs = lambda ws: collections.Counter(zip(ws, ws[1:]))
orders = []
for number, page in enumerate(known_pages, 1):
    expected = pairs(words(page))
    given = pairs(words(pdftotext("-raw", "-f", str(number), "-l", str(number))))
    orders.append(sum((expected & given).values()) / sum(expected.values()))
print("%.4f | %.3f | %.3f" % (recall, min(orders), sum(orders) / len(orders)))
PY
}

printf '| page kind | program | word recall | reading order, lowest page | reading order, mean | PDF bytes a page |\n'
printf '|---|---|---|---|---|---|\n'
run() {  # KIND PROGRAM KNOWN OUT COMMAND...
  local kind=$1 program=$2 known=$3 out=$4
  shift 4
  rm -f "$out"
  "$@" >/dev/null 2>run.log || { echo "$program failed on $kind:"; cat run.log; return 1; }
  printf '| %s | %s | %s | %s |\n' "$kind" "$program" "$(scores "$known" "$out" "$pages")" "$(($(stat -c %s "$out") / pages))"
}

# KIND|DPI|SKEW|LAYOUT
for spec in "straight|300|0|plain" "skewed|300|2.5|plain" "speckled|300|0|speckled" "small print|300|0|small" \
  "two columns|300|0|columns" "200 dpi|200|0|plain"; do
  IFS='|' read -r kind dpi skew layout <<<"$spec"
  name=${kind// /-}
  "$maker" bw "$pages" "$dpi" "$name.tif" "$name.txt" "$skew" "$layout"
  run "$kind" folvex-ocr "$name.txt" "ours-$name.pdf" "$ocr" convert --no-rotate "$name.tif" "ours-$name.pdf"
  run "$kind" "ocrmypdf (PDF/A, its default)" "$name.txt" "archive-$name.pdf" \
    ocrmypdf -q -l eng "$name.tif" "archive-$name.pdf"
  run "$kind" ocrmypdf "$name.txt" "theirs-$name.pdf" ocrmypdf -q -l eng --output-type pdf "$name.tif" "theirs-$name.pdf"
  run "$kind" "ocrmypdf --deskew" "$name.txt" "deskew-$name.pdf" \
    ocrmypdf -q -l eng --deskew --output-type pdf "$name.tif" "deskew-$name.pdf"
done
