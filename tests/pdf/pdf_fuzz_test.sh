#!/usr/bin/env bash
# folvex-pdf over mutated TIFFs: a few small valid job TIFFs (Group 4, Deflate, LZW,
# JPEG; made by the benchmark's generator and tiffcp) with byte values changed at
# positions drawn from a fixed seed, half of them in the page directories where the
# sizes stand. Every run must end without a signal, within 2 s of CPU and 200 MB of
# address space, and every PDF it makes (exit 0) must render every page with pdftoppm.
#
# pdf_fuzz_test.sh FOLVEX_PDF MAKE_BENCH_TIFF [CASES]
set -uo pipefail
tool=$1 maker=$2 cases=${3:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

"$maker" bw 2 40 g4.tif && "$maker" colour 2 30 jpeg.tif || { echo "cannot make the seed TIFFs"; exit 1; }
tiffcp -c zip g4.tif deflate-bw.tif && tiffcp -c lzw g4.tif lzw-bw.tif || { echo "tiffcp failed"; exit 1; }
seeds=(g4.tif deflate-bw.tif lzw-bw.tif jpeg.tif)
# Each seed's size and the offset of its first page directory (little-endian classic TIFF).
sizes=() directories=()
for seed in "${seeds[@]}"; do
  sizes+=("$(stat -c %s "$seed")") directories+=("$(od -An -tu4 -j4 -N4 "$seed" | tr -d ' ')")
done

poke() {  # file offset value
  printf "\\x$(printf %02x "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

RANDOM=20261213
failures=0 built=0
for ((n = 1; n <= cases; ++n)); do
  s=$((n % ${#seeds[@]}))
  seed=${seeds[s]} size=${sizes[s]} directory=${directories[s]}
  cp "$seed" in.tif
  for ((m = 0; m < 1 + RANDOM % 3; ++m)); do
    if ((RANDOM % 2)); then
      offset=$(( (RANDOM * 32768 + RANDOM) % size ))
    else
      offset=$(( (directory + RANDOM % 200) % size ))
    fi
    poke in.tif "$offset" $((RANDOM % 256))
  done
  rm -f out.pdf page-*.png
  timeout 20 prlimit --cpu=2 --as=$((200 * 1024 * 1024)) -- "$tool" in.tif out.pdf 2> err.txt
  status=$?
  if ((status > 1)); then
    echo "case $n ($seed): exit status $status (signal or limit): $(cat err.txt)"
    cp in.tif "$OLDPWD/fuzz-case-$n.tif" 2>/dev/null
    ((failures++))
    continue
  fi
  if grep -q "bad_alloc\|memory" err.txt; then
    echo "case $n ($seed): ran out of its 200 MB: $(cat err.txt)"
    ((failures++))
    continue
  fi
  ((status == 0)) || continue
  ((built++))
  pages=$(pdfinfo out.pdf 2>/dev/null | awk '/^Pages:/ {print $2}')
  render=$(pdftoppm -scale-to 48 -png out.pdf page 2>&1)
  renderStatus=$?
  shopt -s nullglob
  images=(page-*.png)
  rendered=${#images[@]}
  if [[ $renderStatus -ne 0 || -z $pages || $rendered -ne $pages || $render == *rror* ]]; then
    echo "case $n ($seed): a PDF of $pages pages, $rendered rendered: $render"
    cp in.tif "$OLDPWD/fuzz-case-$n.tif" 2>/dev/null
    ((failures++))
  fi
done
echo "$cases mutated TIFFs, $built PDFs built, $failures failures"
((failures == 0))
