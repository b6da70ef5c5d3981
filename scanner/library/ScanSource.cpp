/*
 * Decides whether a bit depth suits a TWAIN pixel type. Colour also accepts 8, read as bits per
 * channel, and an unknown pixel type fits no depth at all.
 */
#include "scanner/library/ScanSource.h"

#include "ports/ScannerLibrary.h"

namespace folvex::scanner::library {

bool BitDepthFits(int pixelType, int bits) {
  switch (pixelType) {
    case TWPT_BW:
      return bits == 1;
    case TWPT_GRAY:
      return bits == 8;
    case TWPT_RGB:
      return bits == 24 || bits == 8;
    default:
      return false;
  }
}

}  // namespace folvex::scanner::library
