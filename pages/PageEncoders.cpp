// The encoders into files. A file is written through the descriptor given: closing it
// last tells whether the data reached the file.
#include "pages/PageEncoders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pages/JpegEncoder.h"
#include "pages/PageError.h"
#include "pages/TiffHandle.h"
#include "pages/TiffStripEncoder.h"

namespace folvex::pages {

namespace {

[[noreturn]] void FailWrite() {
  throw PageError(PageError::Cause::kFile, errno ? std::strerror(errno) : "the file could not be written", errno);
}

void CloseOrFail(int fd) {
  errno = 0;
  if (close(fd) != 0) FailWrite();
}

// A page file written through stdio: it owns the descriptor, then the stream made of
// it, and closes whichever it holds at its end.
class StdioPageFile {
 public:
  explicit StdioPageFile(int fd) : fd_(fd) {}
  ~StdioPageFile() {
    // Reached with a file still open only after a failure, which is the one reported.
    if (file_)
      std::fclose(file_);
    else if (fd_ >= 0)
      close(fd_);
  }
  StdioPageFile(const StdioPageFile&) = delete;
  StdioPageFile& operator=(const StdioPageFile&) = delete;

  FILE* Open() {
    errno = 0;
    file_ = fdopen(fd_, "wb");
    if (!file_) FailWrite();
    fd_ = -1;
    return file_;
  }
  FILE* Stream() const { return file_; }
  // Closes the stream; fails when the data did not reach the file.
  void Close() {
    FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) FailWrite();
  }

 private:
  int fd_;
  FILE* file_ = nullptr;
};

class TiffEncoder : public PageEncoder {
 public:
  TiffEncoder(int fd, const std::string& name, const PageShape& shape, int compression, const MessageLog& log)
      : fd_(fd),
        file_(TiffHandle::WriteFd(fd, name, log)),
        strip_(file_, shape, compression, Resolution{shape.xDpi, shape.yDpi, 2}, log) {}

  ~TiffEncoder() override {
    file_.Close();
    if (fd_ >= 0) close(fd_);
  }

  void Row(const uint8_t* row) override { strip_.Row(row); }

  void Finish() override {
    strip_.Finish();
    file_.Close();
    if (file_.HasError()) file_.Fail("libtiff could not finish the file", "");
    const int fd = fd_;
    fd_ = -1;
    CloseOrFail(fd);
  }

 private:
  int fd_;
  TiffHandle file_;
  TiffStripEncoder strip_;
};

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xFF);
}

uint32_t PixelsPerMetre(double dpi) { return static_cast<uint32_t>(dpi / 0.0254 + 0.5); }

std::vector<uint8_t> Palette(int bitsPerPixel) {
  std::vector<uint8_t> palette;
  if (bitsPerPixel == 1) {
    palette = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  } else if (bitsPerPixel == 8) {
    for (int level = 0; level < 256; ++level)
      palette.insert(palette.end(), {uint8_t(level), uint8_t(level), uint8_t(level), 0});
  }
  return palette;
}

// Bottom-up rows padded to four bytes, each row written in its place as it arrives, a
// palette for one bit (0 = white, 1 = black, so packed rows pass unchanged) and for grey.
class BmpEncoder : public PageEncoder {
 public:
  BmpEncoder(int fd, const PageShape& shape)
      : file_(fd), shape_(shape), stride_((shape.BytesPerRow() + 3) & ~size_t{3}), row_(stride_, 0) {}

  void Open() {
    FILE* file = file_.Open();
    const std::vector<uint8_t> palette = Palette(shape_.bitsPerPixel);
    const uint32_t imageSize = stride_ * shape_.height;
    offset_ = 14 + 40 + palette.size();

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    Put32(header, offset_ + imageSize);
    Put32(header, 0);
    Put32(header, offset_);
    Put32(header, 40);
    Put32(header, shape_.width);
    Put32(header, shape_.height);  // positive: bottom row first
    Put16(header, 1);
    Put16(header, shape_.bitsPerPixel);
    Put32(header, 0);  // no compression
    Put32(header, imageSize);
    Put32(header, PixelsPerMetre(shape_.xDpi));
    Put32(header, PixelsPerMetre(shape_.yDpi));
    Put32(header, palette.size() / 4);
    Put32(header, 0);
    header.insert(header.end(), palette.begin(), palette.end());
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) FailWrite();
  }

  void Row(const uint8_t* source) override {
    if (shape_.bitsPerPixel == 24) {
      for (int x = 0; x < shape_.width; ++x) {  // BMP keeps blue, green, red
        row_[3 * x] = source[3 * x + 2];
        row_[3 * x + 1] = source[3 * x + 1];
        row_[3 * x + 2] = source[3 * x];
      }
    } else {
      std::memcpy(row_.data(), source, shape_.BytesPerRow());
    }
    const long at = static_cast<long>(offset_ + stride_ * (shape_.height - 1 - next_++));
    errno = 0;
    FILE* file = file_.Stream();
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fwrite(row_.data(), 1, stride_, file) != stride_) FailWrite();
  }

  void Finish() override { file_.Close(); }

 private:
  StdioPageFile file_;
  PageShape shape_;
  size_t stride_;
  std::vector<uint8_t> row_;
  size_t offset_ = 0;
  int next_ = 0;
};

// A JPEG stream with its JFIF header, written into the file as it is made.
class JpegFileEncoder : public PageEncoder {
 public:
  JpegFileEncoder(int fd, const PageShape& shape, const MessageLog& log)
      : file_(fd),
        stream_(
            shape, true,
            [this](const uint8_t* data, size_t size) {
              errno = 0;
              if (std::fwrite(data, 1, size, file_.Stream()) == size) return std::string();
              return std::string(errno ? std::strerror(errno) : "the file could not be written");
            },
            log) {}

  void Open() {
    file_.Open();
    stream_.Start();
  }

  void Row(const uint8_t* row) override { stream_.Row(row); }

  void Finish() override {
    stream_.Finish();
    file_.Close();
  }

 private:
  StdioPageFile file_;
  JpegEncoder stream_;
};

}  // namespace

std::unique_ptr<PageEncoder> OpenTiffEncoder(int fd, const std::string& name, const PageShape& shape, int compression,
                                             const MessageLog& log) {
  try {
    return std::make_unique<TiffEncoder>(fd, name, shape, compression, log);
  } catch (...) {
    close(fd);  // the encoder never started: the descriptor is still ours
    throw;
  }
}

std::unique_ptr<PageEncoder> OpenBmpEncoder(int fd, const PageShape& shape) {
  auto encoder = std::make_unique<BmpEncoder>(fd, shape);
  encoder->Open();
  return encoder;
}

std::unique_ptr<PageEncoder> OpenJpegEncoder(int fd, const PageShape& shape, const MessageLog& log) {
  auto encoder = std::make_unique<JpegFileEncoder>(fd, shape, log);
  encoder->Open();
  return encoder;
}

bool CodecConfigured(int compression) {
  return compression >= 0 && compression <= 0xffff && TIFFIsCODECConfigured(static_cast<uint16_t>(compression));
}

}  // namespace folvex::pages
