#pragma once
// A page image as plain pixels, as the preview area shows it: what the imaging port
// gives for the preview.
#include <cstdint>
#include <vector>

namespace folvex {

struct PreviewImage {
  int width = 0;
  int height = 0;
  // Row by row from the top, width * height pixels, each 0xFFRRGGBB (always opaque).
  std::vector<uint32_t> pixels;
};

}  // namespace folvex
