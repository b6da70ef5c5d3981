#pragma once
// What the back end needs of libjpeg: the facts in a JPEG stream's header, and its
// rows, at full size or reduced by 2, 4 or 8 while decoding (cheaper than decoding
// the whole page and shrinking it). libjpeg's messages never reach stderr.
#include <string>

#include "jobs/imaging/AcquiredPage.h"

namespace folvex {

struct JpegFacts {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour
  // Sequential Huffman coding at 8 bits: data a TIFF page may hold as it is.
  bool baseline = false;
  // Three components coded as YCbCr with the colour ones at full-block sampling; the
  // brightness component's sampling factors then give the TIFF's YCbCr subsampling.
  bool yCbCr = false;
  int hSampling = 1;
  int vSampling = 1;
  Resolution dpi;  // not Known() when the stream does not say
};

// False with libjpeg's message when the header cannot be read.
bool ReadJpegFacts(const std::string& data, JpegFacts& facts, std::string& error);

// The largest of 1, 2, 4 and 8 that keeps width x height at least minWidth x minHeight.
int JpegScaleFor(int width, int height, int minWidth, int minHeight);
// The rows DecodeJpeg gives at that scale: grey for one component, colour otherwise.
RowShape JpegRows(const JpegFacts& facts, int scale);

// Decodes the stream at 1/scale of its size. False with libjpeg's message on damaged
// data (a stream cut short included).
bool DecodeJpeg(const std::string& data, const JpegFacts& facts, int scale, const RowSink& sink, std::string& error);

}  // namespace folvex
