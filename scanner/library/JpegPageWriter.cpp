// The JPEG (JFIF) encoder over libjpeg, fed one row at a time. libjpeg reports errors
// by a jump back into the encoder's function that called it, which then throws; no
// C++ object lives between that function's setjmp and libjpeg. Its messages go to the
// log.
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <unistd.h>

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

class JpegEncoder : public PageEncoder {
 public:
  JpegEncoder(int fd, const PageShape& shape)
      : fd_(fd), shape_(shape), row_(static_cast<size_t>(shape.width) * (shape.bitsPerPixel == 24 ? 3 : 1)) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = OnJpegError;
    errors_.manager.output_message = OnJpegMessage;
    jpeg_create_compress(&info_);
  }

  ~JpegEncoder() override {
    jpeg_destroy_compress(&info_);
    if (file_)
      std::fclose(file_);
    else if (fd_ >= 0)
      close(fd_);
  }

  void Open() {
    errno = 0;
    file_ = fdopen(fd_, "wb");
    if (!file_) throw PageWriteFailure(std::strerror(errno));
    fd_ = -1;
    if (setjmp(errors_.jump)) Fail();
    jpeg_stdio_dest(&info_, file_);
    info_.image_width = shape_.width;
    info_.image_height = shape_.height;
    info_.input_components = shape_.bitsPerPixel == 24 ? 3 : 1;
    info_.in_color_space = shape_.bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info_);
    jpeg_set_quality(&info_, kJpegQuality, TRUE);
    info_.density_unit = 1;  // dots per inch
    info_.X_density = static_cast<UINT16>(std::min(shape_.xDpi + 0.5, 65535.0));
    info_.Y_density = static_cast<UINT16>(std::min(shape_.yDpi + 0.5, 65535.0));
    jpeg_start_compress(&info_, TRUE);
  }

  void Row(const uint8_t* source) override {
    if (shape_.bitsPerPixel == 1) {
      for (int x = 0; x < shape_.width; ++x) row_[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
    } else {
      std::memcpy(row_.data(), source, row_.size());
    }
    JSAMPROW rows[] = {row_.data()};
    if (setjmp(errors_.jump)) Fail();
    jpeg_write_scanlines(&info_, rows, 1);
  }

  void Finish() override {
    if (setjmp(errors_.jump)) Fail();
    jpeg_finish_compress(&info_);
    FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    const bool flushed = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !flushed)
      throw PageWriteFailure(errno ? std::strerror(errno) : "the file could not be written");
  }

 private:
  [[noreturn]] void Fail() { throw PageWriteFailure(errors_.lastMessage); }

  int fd_;
  FILE* file_ = nullptr;
  PageShape shape_;
  std::vector<JSAMPLE> row_;
  JpegErrors errors_{};
  jpeg_compress_struct info_{};
};

}  // namespace

std::unique_ptr<PageEncoder> OpenJpegEncoder(int fd, const PageShape& shape) {
  auto encoder = std::make_unique<JpegEncoder>(fd, shape);
  encoder->Open();
  return encoder;
}

}  // namespace folvex
