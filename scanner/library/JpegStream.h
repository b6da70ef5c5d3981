#pragma once
// A JPEG stream compressed one row at a time over libjpeg, with the standard Huffman
// tables so that libjpeg holds a band of rows, never the whole page (optimised tables
// would make it keep every coefficient of the page until the end). Its bytes go to a
// sink as they are made.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "scanner/library/PageImage.h"

namespace folvex {

class JpegStream {
 public:
  // Takes the next compressed bytes; the reason when they could not be written, else
  // empty.
  using Sink = std::function<std::string(const uint8_t* data, size_t size)>;

  // jfif: a JFIF header with the page's resolution (a file of its own); without it the
  // stream holds no marker beyond what JPEG needs (a strip inside a TIFF file).
  JpegStream(const PageShape& shape, bool jfif, Sink sink);
  ~JpegStream();
  JpegStream(const JpegStream&) = delete;
  JpegStream& operator=(const JpegStream&) = delete;

  // Each throws PageWriteFailure with libjpeg's or the sink's reason.
  void Start();
  // The next row, packed as in PageImage; one-bit rows become grey.
  void Row(const uint8_t* row);
  void Finish();

 private:
  struct Errors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours as well
    std::jmp_buf jump;
    char lastMessage[JMSG_LENGTH_MAX];
  };
  struct Destination {
    jpeg_destination_mgr manager;  // first, as above
    JpegStream* stream;
  };
  static void OnError(j_common_ptr info);
  static void OnMessage(j_common_ptr info);
  static void OnStart(j_compress_ptr info);
  static boolean OnBufferFull(j_compress_ptr info);
  static void OnEnd(j_compress_ptr info);
  // Hands bytes to the sink; jumps back with its reason when it failed.
  void Put(size_t size);
  [[noreturn]] void Fail();

  PageShape shape_;
  bool jfif_;
  Sink sink_;
  std::vector<JSAMPLE> row_;
  std::vector<JOCTET> buffer_;
  Errors errors_{};
  Destination destination_{};
  jpeg_compress_struct info_{};
};

}  // namespace folvex
