#include "ocr_program/Deskew.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace folvex::ocr_program {

namespace {

constexpr float kSweepDegrees = 10.0f;  // searched either way
constexpr float kSweepStep = 0.5f;
constexpr float kFinestStep = 0.01f;
// Leptonica's own least confidence for a skew it reports.
constexpr float kLeastConfidence = 3.0f;
// Below this a turn changes no line enough to matter to recognition.
constexpr double kLeastDegrees = 0.1;

}  // namespace

double SkewDegrees(Pix* raster) {
  const PixPtr bits = InkOf(raster, kInkBelow);
  l_float32 angle = 0, confidence = 0;
  // Swept at a quarter of the resolution, refined at half of it.
  if (pixFindSkewSweepAndSearch(bits.get(), &angle, &confidence, 4, 2, kSweepDegrees, kSweepStep, kFinestStep) != 0)
    return 0;
  if (confidence < kLeastConfidence || std::fabs(angle) < kLeastDegrees) return 0;
  return angle;
}

PixPtr Straightened(Pix* raster, double degrees) {
  const float radians = static_cast<float>(degrees * std::numbers::pi / 180.0);
  // Turned in grey by area mapping: black-and-white pixels turned as they are come out
  // with stepped edges that the recogniser misreads ("morming").
  PixPtr grey(pixGetDepth(raster) == 8 ? pixClone(raster) : pixConvertTo8(raster, 0));
  if (!grey) throw std::runtime_error("the page cannot be straightened: not enough memory");
  PixPtr turned(pixRotate(grey.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
  if (!turned) throw std::runtime_error("the page cannot be straightened: not enough memory");
  return turned;
}

}  // namespace folvex::ocr_program
