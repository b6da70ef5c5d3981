// The JPEG (JFIF) writer over libjpeg. libjpeg reports errors by a jump back to the
// compressing function, which holds no C++ object, and its messages go to the log.
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "scanner/library/PageWriters.h"
#include "scanner/library/ScannerLog.h"

namespace folvex {

namespace {

constexpr int kJpegQuality = 75;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours as well
  std::jmp_buf jump;
  char lastMessage[JMSG_LENGTH_MAX];
};

void OnJpegMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  ScannerLog(15, std::string("libjpeg: ") + text);
}

void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->lastMessage);
  ScannerLog(1, std::string("libjpeg: ") + errors->lastMessage);
  std::longjmp(errors->jump, 1);
}

// Compresses the page into the open file, one row at a time through row; false after
// a libjpeg error.
bool Compress(FILE* file, const PageImage& page, JSAMPLE* row, JpegErrors* errors) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = OnJpegError;
  errors->manager.output_message = OnJpegMessage;
  if (setjmp(errors->jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = page.width;
  info.image_height = page.height;
  info.input_components = page.bitsPerPixel == 24 ? 3 : 1;
  info.in_color_space = page.bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  info.density_unit = 1;  // dots per inch
  info.X_density = static_cast<UINT16>(std::min(page.xDpi + 0.5, 65535.0));
  info.Y_density = static_cast<UINT16>(std::min(page.yDpi + 0.5, 65535.0));
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* source = page.Row(y);
    if (page.bitsPerPixel == 1) {
      for (int x = 0; x < page.width; ++x) row[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
    } else {
      std::memcpy(row, source, page.BytesPerRow());
    }
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

void WriteJpegPage(const std::string& path, const PageImage& page) {
  errno = 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) ThrowWriteError(path, std::strerror(errno));
  std::vector<JSAMPLE> row(static_cast<size_t>(page.width) * (page.bitsPerPixel == 24 ? 3 : 1));
  JpegErrors errors{};
  const bool compressed = Compress(file, page, row.data(), &errors);
  const bool closed = std::fclose(file) == 0;
  if (!compressed) ThrowWriteError(path, errors.lastMessage);
  if (!closed) ThrowWriteError(path, std::strerror(errno));
}

}  // namespace folvex
