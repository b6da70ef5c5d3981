#pragma once
// Reading JPEG streams over libjpeg: the facts in a stream's header, and its rows, at
// full size or reduced by 2, 4 or 8 while decoding (cheaper than decoding the whole page
// and shrinking it); and the splicing of TIFF's separate JPEG tables into a stream.
#include <string>

#include "pages/PageLayout.h"

namespace folvex::pages {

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
  Resolution dpi;  // from a JFIF header; not Known() when the stream does not say
  // An Adobe marker says the components are stored untransformed.
  bool adobeTransformNone = false;
};

// False with libjpeg's message when the header cannot be read. Reads the markers up to
// the first scan; decodes nothing.
bool ReadJpegFacts(const std::string& data, JpegFacts& facts, std::string& error);

// True when the stream ends with its end marker (padding zeros after it allowed): a
// stream cut short does not.
bool JpegStreamEnds(const std::string& data);

// The largest of 1, 2, 4 and 8 that keeps width x height at least minWidth x minHeight.
int JpegScaleFor(int width, int height, int minWidth, int minHeight);
// The rows DecodeJpeg gives at that scale: grey for one component, colour otherwise.
PageShape JpegRows(const JpegFacts& facts, int scale);

// Decodes the stream at 1/scale of its size. False with libjpeg's message on damaged
// data (a stream cut short included).
bool DecodeJpeg(const std::string& data, const JpegFacts& facts, int scale, const RowSink& sink, std::string& error);

// A stream whose tables stand in a separate tables stream (TIFF's JPEGTables) made whole:
// the tables' markers placed after the stream's start marker. No data is decoded; a
// stream or tables without a start marker give the stream as it is.
std::string WithJpegTables(const std::string& tables, const std::string& stream);
// The marker segments of a tables stream, between its start and end markers; empty when
// it does not start as a JPEG stream.
std::string JpegTablesBody(const std::string& tables);

}  // namespace folvex::pages
