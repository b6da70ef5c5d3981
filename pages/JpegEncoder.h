#pragma once
// A JPEG stream compressed one row at a time over libjpeg, with the standard Huffman
// tables so that libjpeg holds a band of rows, never the whole page (optimised tables
// would make it keep every coefficient of the page until the end). Its bytes go to a
// sink as they are made.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pages/JpegErrors.h"
#include "pages/PageLayout.h"

namespace folvex::pages {

class JpegEncoder {
 public:
  // Takes the next compressed bytes; the reason when they could not be written, else
  // empty.
  using Sink = std::function<std::string(const uint8_t* data, size_t size)>;

  // jfif: a JFIF header with the page's resolution (a file of its own); without it the
  // stream holds no marker beyond what JPEG needs (a strip inside a TIFF file).
  JpegEncoder(const PageShape& shape, bool jfif, Sink sink, const MessageLog& log = {});
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // Each throws PageError with libjpeg's reason (kContent) or the sink's (kFile).
  void Start();
  // The next row, packed as in PageShape; one-bit rows become grey.
  void Row(const uint8_t* row);
  void Finish();

 private:
  struct Destination {
    jpeg_destination_mgr manager;  // first, so that libjpeg's pointer is ours as well
    JpegEncoder* stream;
  };
  static void OnStart(j_compress_ptr info);
  static boolean OnBufferFull(j_compress_ptr info);
  static void OnEnd(j_compress_ptr info);
  // Hands bytes to the sink; jumps back with its reason when it failed.
  void Put(size_t size);
  [[noreturn]] void Fail();

  PageShape shape_;
  bool jfif_;
  Sink sink_;
  MessageLog log_;
  bool sinkFailed_ = false;
  std::vector<JSAMPLE> row_;
  std::vector<JOCTET> buffer_;
  JpegErrors errors_{};
  Destination destination_{};
  jpeg_compress_struct info_{};
};

}  // namespace folvex::pages
