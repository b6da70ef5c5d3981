#pragma once
// The frame of a JPEG stream, read from its markers without decoding it.
#include <string>

namespace folvex {

struct JpegFrame {
  int width = 0;
  int height = 0;
  int components = 0;
  double xDpi = 0;  // from a JFIF header with a density in dots per inch or per cm; 0 when absent
  double yDpi = 0;
  bool adobeTransformNone = false;  // an Adobe marker says the components are stored untransformed
};

// Reads the frame of a complete JPEG stream (start marker, frame header, end marker).
// Throws PdfError, naming what, when the data is not one.
JpegFrame ReadJpegFrame(const std::string& data, const std::string& what);

// A stream whose tables stand in a separate tables stream (TIFF's JPEGTables) made whole:
// the tables' markers placed after the stream's start marker. No data is decoded.
std::string WithJpegTables(const std::string& tables, const std::string& stream);

}  // namespace folvex
