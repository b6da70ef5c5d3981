#include "pdf/PdfBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <random>

#include "pdf/PdfError.h"

namespace folvex {

namespace {

std::string Ref(int id, int generation = 0) { return std::to_string(id) + " " + std::to_string(generation) + " R"; }

// Draws the image /I over the whole page of width x height points.
std::string DrawImage(const std::string& width, const std::string& height) {
  return "q " + width + " 0 0 " + height + " 0 0 cm/I Do Q";
}

std::string RandomHex(size_t bytes) {
  static std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned value = device() & 0xFF;
    hex += digits[value >> 4];
    hex += digits[value & 0xF];
  }
  return hex;
}

std::string PdfDate(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
  const int minutes = static_cast<int>(std::labs(local.tm_gmtoff) / 60 % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", local.tm_gmtoff < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string("(") + text + zone + ")";
}

}  // namespace

std::string TurnAboutMiddle(double degrees, double width, double height) {
  // Clockwise on a page whose y axis points up: x' = x cos + y sin, y' = -x sin + y cos,
  // moved so that the middle stays where it is.
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  const double mx = width / 2, my = height / 2;
  const double e = mx - (c * mx + s * my), f = my - (-s * mx + c * my);
  // Six decimals for the turn itself: three would shift a Letter page's far corner by
  // a third of a point.
  char matrix[160];
  std::snprintf(matrix, sizeof matrix, "%.6f %.6f %.6f %.6f ", c, -s, s, c);
  return matrix + PdfNumber(e) + " " + PdfNumber(f) + " cm";
}

PdfStamps SystemStamps() {
  return PdfStamps{[] { return std::time(nullptr); }, [] { return RandomHex(16); }};
}

PdfBuilder::PdfBuilder(const std::string& path, const std::string& title, Start start, PdfStamps stamps)
    : path_(path), title_(title), stamps_(std::move(stamps)) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (start == Start::kAddToExisting && exists) base_ = ReadUpdateBase(path);
  OpenTemporary(exists ? existing.st_mode & 07777 : 0);
  try {
    if (base_) {
      CopyExisting();
      nextId_ = base_->size;
    } else {
      out_->Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
      catalogId_ = NewId();
    }
    pagesId_ = NewId();
    if (!base_ || !title_.empty()) infoId_ = NewId();
  } catch (...) {
    Abandon();
    throw;
  }
}

PdfBuilder::~PdfBuilder() {
  if (!committed_) Abandon();
}

void PdfBuilder::OpenTemporary(mode_t mode) {
  const std::filesystem::path target(path_);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = (target.parent_path() / ("." + target.filename().string() + "." + RandomHex(4))).string();
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) ThrowSystemError("cannot write", path_, errno);
  }
  // An update keeps the permissions of the file it replaces.
  if (mode != 0) ::fchmod(fd_, mode);
  out_.emplace(fd_, 0, path_);
}

void PdfBuilder::CopyExisting() {
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowSystemError("cannot read", path_, errno);
  uint64_t copied = 0;
  bool byKernel = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t n = 0;
    if (byKernel) {
      n = ::copy_file_range(in, nullptr, fd_, nullptr, 1 << 30, 0);
      if (n < 0 && copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        byKernel = false;  // a file system that cannot copy by itself: read and write
        buffer.resize(1 << 16);
        continue;
      }
    } else if ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
      out_->Put(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(in);  // only read: a close error loses nothing
      if (n < 0) ThrowSystemError("cannot copy", path_, err);
      break;
    }
    copied += static_cast<uint64_t>(n);
  }
  if (byKernel) out_.emplace(fd_, copied, path_);
  out_->Put("\n");  // the update starts on a line of its own
}

int PdfBuilder::NewId() { return nextId_++; }

void PdfBuilder::BeginObject(int id, int generation) {
  written_.push_back({id, generation, out_->Position()});
  out_->Put(std::to_string(id) + " " + std::to_string(generation) + " obj\n");
}

void PdfBuilder::PutObject(int id, const std::string& body, int generation) {
  BeginObject(id, generation);
  out_->Put(body);
  out_->Put("\nendobj\n");
}

void PdfBuilder::PutStream(int id, const std::string& keys, const std::string& data) {
  BeginObject(id);
  out_->Put("<<" + keys + "/Length " + std::to_string(data.size()) + ">>stream\n");
  out_->Put(data);
  out_->Put("\nendstream\nendobj\n");
}

int PdfBuilder::ContentFor(const std::string& width, const std::string& height) {
  const std::string size = width + " " + height;
  if (contentId_ == 0 || size != contentSize_) {
    contentId_ = NewId();
    contentSize_ = size;
    PutStream(contentId_, "", DrawImage(width, height));
  }
  return contentId_;
}

void PdfBuilder::AddPage(const PdfImage& image) { AddPage(image, PdfPageOverlay{}); }

int PdfBuilder::OverlayFont() {
  if (fontId_ == 0) {
    fontId_ = NewId();
    std::string widths;
    for (int code = 32; code <= 255; ++code) widths += code == 32 ? "500" : " 500";
    PutObject(fontId_,
              "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding/FirstChar 32"
              "/LastChar 255/Widths[" +
                  widths + "]>>");
  }
  return fontId_;
}

void PdfBuilder::AddPage(const PdfImage& image, const PdfPageOverlay& overlay) {
  if (broken_) throw PdfError("cannot write " + path_ + ": an earlier write failed");
  try {
    const int imageId = NewId();
    PutStream(imageId, "/Type/XObject/Subtype/Image" + image.keys, image.data);
    const std::string width = PdfNumber(image.width * 72.0 / image.xDpi);
    const std::string height = PdfNumber(image.height * 72.0 / image.yDpi);
    std::string resources = "/XObject<</I " + Ref(imageId) + ">>";
    int contentId = 0;
    if (overlay.content.empty() && overlay.imageTurn == 0) {
      contentId = ContentFor(width, height);
    } else {
      if (!overlay.content.empty()) resources += "/Font<</F " + Ref(OverlayFont()) + ">>";
      std::string content;
      FlateImageData flate(content);
      std::string operators = DrawImage(width, height);
      if (overlay.imageTurn != 0)
        operators =
            "q " +
            TurnAboutMiddle(overlay.imageTurn, image.width * 72.0 / image.xDpi, image.height * 72.0 / image.yDpi) +
            " " + operators + " Q";
      operators += "\n" + overlay.content;
      flate.Write(reinterpret_cast<const unsigned char*>(operators.data()), operators.size());
      flate.Finish();
      contentId = NewId();
      PutStream(contentId, "/Filter/FlateDecode", content);
    }
    const int rotate = ((overlay.rotate % 360) + 360) % 360;
    const int pageId = NewId();
    PutObject(pageId, "<</Type/Page/Parent " + Ref(pagesId_) + "/MediaBox[0 0 " + width + " " + height +
                          "]/Resources<<" + resources + ">>/Contents " + Ref(contentId) +
                          (rotate != 0 ? "/Rotate " + std::to_string(rotate) : "") + ">>");
    kids_.push_back(pageId);
  } catch (...) {
    broken_ = true;
    throw;
  }
}

std::string PdfBuilder::InfoDictionary() const {
  std::string info = base_ ? base_->infoOpen : "<<";
  if (!title_.empty()) info += "/Title " + QPDFObjectHandle::newUnicodeString(title_).unparse();
  if (!base_) info += "/Producer (Folvex Scan)/CreationDate " + PdfDate(stamps_.clock());
  return info + ">>";
}

void PdfBuilder::WriteCrossReference(const std::string& rootRef, const std::string& infoRef, const std::string& id) {
  std::sort(written_.begin(), written_.end(), [](const Written& a, const Written& b) { return a.id < b.id; });
  const uint64_t start = out_->Position();
  out_->Put("xref\n");
  if (!base_) out_->Put("0 1\n0000000000 65535 f\r\n");
  for (size_t first = 0; first < written_.size();) {
    size_t end = first + 1;
    while (end < written_.size() && written_[end].id == written_[end - 1].id + 1) ++end;
    out_->Put(std::to_string(written_[first].id) + " " + std::to_string(end - first) + "\n");
    for (size_t i = first; i < end; ++i) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010llu %05d n\r\n", static_cast<unsigned long long>(written_[i].offset),
                    written_[i].generation);
      out_->Put(entry);
    }
    first = end;
  }
  std::string trailer = "trailer\n<</Size " + std::to_string(nextId_) + "/Root " + rootRef;
  if (!infoRef.empty()) trailer += "/Info " + infoRef;
  if (!id.empty()) trailer += "/ID[" + id + "]";
  if (base_) trailer += "/Prev " + std::to_string(base_->lastXref);
  out_->Put(trailer + ">>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

void PdfBuilder::Commit() {
  if (broken_) throw PdfError("cannot write " + path_ + ": an earlier write failed");
  if (kids_.empty()) {
    Abandon();
    committed_ = true;
    return;
  }
  try {
    std::string kids;
    for (int kid : kids_) kids += Ref(kid) + " ";
    int total = PagesAdded();
    std::string rootRef, infoRef = infoId_ ? Ref(infoId_) : "", id;
    if (base_) {
      // A new page-tree root over the old root and the new pages; the old root and the
      // catalog are written again, pointing at it.
      total += base_->pageCount;
      PutObject(pagesId_, "<</Type/Pages/Kids[" + Ref(base_->pagesId, base_->pagesGen) + " " + kids + "]/Count " +
                              std::to_string(total) + ">>");
      PutObject(base_->pagesId, base_->pagesOpen + "/Parent " + Ref(pagesId_) + ">>", base_->pagesGen);
      PutObject(base_->catalogId, base_->catalogOpen + "/Pages " + Ref(pagesId_) + ">>", base_->catalogGen);
      rootRef = Ref(base_->catalogId, base_->catalogGen);
      if (!infoId_) infoRef = base_->infoRef;
      if (!base_->firstId.empty()) id = base_->firstId + "<" + stamps_.documentId() + ">";
    } else {
      PutObject(pagesId_, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(total) + ">>");
      PutObject(catalogId_, "<</Type/Catalog/Pages " + Ref(pagesId_) + ">>");
      rootRef = Ref(catalogId_);
      const std::string fileId = "<" + stamps_.documentId() + ">";
      id = fileId + fileId;
    }
    if (infoId_) PutObject(infoId_, InfoDictionary());
    WriteCrossReference(rootRef, infoRef, id);
    out_->Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowSystemError("cannot write", path_, errno);
    const int pages = CountPdfPages(temporary_, true);
    if (pages != total)
      throw PdfError("the PDF written for " + path_ + " holds " + std::to_string(pages) + " pages, not " +
                     std::to_string(total));
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) ThrowSystemError("cannot write", path_, errno);
    committed_ = true;
  } catch (...) {
    broken_ = true;
    Abandon();
    throw;
  }
}

void PdfBuilder::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace folvex
