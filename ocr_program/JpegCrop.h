#pragma once
// A JPEG stream cut to a rectangle without decoding and re-encoding the blocks it keeps
// (a lossless crop, through libjpeg-turbo's transform): the kept pixels decode exactly
// as before. The rectangle's left and top edges can only fall on the stream's MCU grid.
#include <string>

namespace folvex::ocr_program {

struct PixelBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The MCU (the block group a JPEG is coded in) of the stream in pixels, as width and
// height of a box at 0, 0. Throws std::runtime_error when the stream cannot be read.
PixelBox JpegBlockSize(const std::string& jpeg);

// The stream cut to the box, whose left and top must lie on the MCU grid. Throws
// std::runtime_error when the stream cannot be cut.
std::string CropJpegLosslessly(const std::string& jpeg, const PixelBox& box);

}  // namespace folvex::ocr_program
