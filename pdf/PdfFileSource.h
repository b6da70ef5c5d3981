#pragma once
// A PDF file as qpdf reads it, through a block cache with pread: qpdf's own file source
// asks the system for every seek and tell, which costs more than the rest of reading
// back a PDF of a few hundred pages.
#include <qpdf/InputSource.hh>

#include <string>
#include <vector>

namespace folvex::pdf {

class PdfFileSource : public InputSource {
 public:
  // Throws PdfError when the file cannot be opened.
  explicit PdfFileSource(const std::string& path);
  ~PdfFileSource() override;
  PdfFileSource(const PdfFileSource&) = delete;
  PdfFileSource& operator=(const PdfFileSource&) = delete;

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return path_; }
  qpdf_offset_t tell() override { return position_; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { position_ = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char) override;

 private:
  // Makes the cache hold position_; false at the end of the file.
  bool Cache();

  std::string path_;
  int fd_ = -1;
  qpdf_offset_t size_ = 0;
  qpdf_offset_t position_ = 0;
  qpdf_offset_t blockStart_ = 0;
  std::vector<char> block_;
};

}  // namespace folvex::pdf
