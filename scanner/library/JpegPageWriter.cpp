// The JPEG (JFIF) encoder: a JPEG stream with its JFIF header, written into the file
// as it is made.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "scanner/library/JpegStream.h"
#include "scanner/library/PageWriters.h"

namespace folvex {

namespace {

class JpegEncoder : public PageEncoder {
 public:
  JpegEncoder(int fd, const PageShape& shape)
      : file_(fd), stream_(shape, true, [this](const uint8_t* data, size_t size) {
          errno = 0;
          if (std::fwrite(data, 1, size, file_.Stream()) == size) return std::string();
          return std::string(errno ? std::strerror(errno) : "the file could not be written");
        }) {}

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
  JpegStream stream_;
};

}  // namespace

std::unique_ptr<PageEncoder> OpenJpegEncoder(int fd, const PageShape& shape) {
  auto encoder = std::make_unique<JpegEncoder>(fd, shape);
  encoder->Open();
  return encoder;
}

}  // namespace folvex
