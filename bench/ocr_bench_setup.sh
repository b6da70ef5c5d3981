# Sourced by the OCR benchmarks, from the source tree's root with build set to the build
# folder: builds folvex-ocr and make-text-tiff, installs Debian's ocrmypdf (as root) when
# it is missing, sets ocr and maker to the two programs, and moves into a work folder
# that goes when the script ends.
cmake --build "$build" --target folvex-ocr make-text-tiff >/dev/null
if ! command -v ocrmypdf >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ocrmypdf >/dev/null
fi
ocr=$(realpath "$build/folvex-ocr")
maker=$(realpath "$build/bench/make-text-tiff")
work=$(mktemp -d /tmp/folvex-ocr-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
