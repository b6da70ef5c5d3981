/*
 * Counts the pages of TIFF, JPEG or PDF files and writes loaded TIFF or JPEG pages into PDF files.
 * LoadPage records the path, a file stamp and the TIFF directory offset behind a handle.
 * WriteToFilename checks the stamp again, reads the page image and gives it to a PdfBuilder. In
 * append mode one builder stays open across writes to the same path and is committed when another
 * path is written, when append is turned off, when that file's pages are counted, or on
 * destruction. Otherwise each write builds and commits its own document. Errors go to Fail and
 * come back as -1 or 0.
 */
#include "jobs/pdf/PageFileOperations.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "jobs/pdf/PageImages.h"
#include "jobs/pdf/PdfError.h"
#include "jobs/pdf/PdfReading.h"
#include "pages/TiffHandle.h"

namespace folvex {

namespace {

// Only files starting with FF D8 FF count as JPEG; a file shorter than three bytes does not.
bool LooksLikeJpeg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[3] = {};
  return in.read(reinterpret_cast<char*>(head), sizeof head) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool IsPdfName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Lower-casing makes ".PDF" match as well.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pdf";
}

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  // The comparison is lexical and does not consult the file system, so two links to one file count
  // as different paths.
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

}  // namespace

PageFileOperations::PageFileOperations(std::function<void(const std::string&)> failure)
    : failure_(std::move(failure)) {}

PageFileOperations::~PageFileOperations() { FinishDocument(); }

void PageFileOperations::SetFileAppendFlag(int append) {
  append_ = append != 0;
  if (!append_) FinishDocument();
}

void PageFileOperations::FinishDocument() {
  if (!document_) return;
  // Moving the builder out first leaves document_ empty even when Commit throws.
  std::unique_ptr<PdfBuilder> document = std::move(document_);
  try {
    document->Commit();
  } catch (const PdfError& e) {
    Fail(e.what());
  }
}

int PageFileOperations::GetFilePageCount(const std::string& path) {
  // A pending document for this path is committed first, so the count includes its pages.
  if (document_ && SameFile(document_->path(), path)) FinishDocument();
  try {
    // The TIFF signature is tested first, then the JPEG signature; anything else is counted as
    // PDF.
    if (pages::LooksLikeTiff(path)) return WithPdfErrors([&] { return pages::CountTiffPages(path, false); });
    if (LooksLikeJpeg(path)) return 1;
    return CountPdfPages(path, false);
  } catch (const PdfError& e) {
    Fail(e.what());
    return -1;
  }
}

bool PageFileOperations::Stamp(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The stamp includes device, inode, size and nanosecond modification time, so a same-size
  // rewrite is detected in WritePage.
  stamp = {st.st_dev, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

uint64_t PageFileOperations::TiffDirectory(const std::string& path, const FileStamp& stamp, int index) {
  // The offset cache belongs to one file state and is discarded when the path or stamp changes.
  if (path != indexedPath_ || !(stamp == indexedStamp_)) {
    indexedPath_ = path;
    indexedStamp_ = stamp;
    directories_.clear();
  }
  // Cached offsets are returned at once. Otherwise the walk resumes from the last known directory:
  // for example, with two cached offsets, index 4 goes to the second and steps three times.
  if (static_cast<size_t>(index) < directories_.size()) return directories_[index];
  return WithPdfErrors([&]() -> uint64_t {
    pages::TiffHandle file = pages::TiffHandle::ReadFile(path);
    if (directories_.empty())
      directories_.push_back(file.CurrentOffset());
    else
      file.GoTo(directories_.back());
    while (directories_.size() <= static_cast<size_t>(index)) {
      // A chain that ends early yields 0, which LoadPage reports as a missing page.
      if (!file.Next()) return 0;
      directories_.push_back(file.CurrentOffset());
    }
    return directories_[index];
  });
}

intptr_t PageFileOperations::LoadPage(const std::string& path, int index) {
  try {
    auto page = std::make_unique<LoadedPage>();
    page->path = path;
    if (index < 0 || !Stamp(path, page->stamp)) throw PdfError("no page " + std::to_string(index) + " in " + path);
    if (pages::LooksLikeTiff(path)) {
      page->kind = Kind::kTiff;
      page->directory = TiffDirectory(path, page->stamp, index);
    } else if (LooksLikeJpeg(path) && index == 0) {
      page->kind = Kind::kJpeg;
      page->directory = 0;
    } else {
      throw PdfError("no page " + std::to_string(index) + " in " + path);
    }
    if (page->kind == Kind::kTiff && page->directory == 0)
      throw PdfError("no page " + std::to_string(index) + " in " + path);
    // The handle is the page object's address, unique while the page stays in pages_.
    const intptr_t handle = reinterpret_cast<intptr_t>(page.get());
    pages_[handle] = std::move(page);
    return handle;
  } catch (const PdfError& e) {
    Fail(e.what());
    return 0;
  }
}

void PageFileOperations::Free(intptr_t page) { pages_.erase(page); }

int PageFileOperations::WriteToFilename(intptr_t handle, const std::string& path) {
  try {
    const auto found = pages_.find(handle);
    if (found == pages_.end()) throw PdfError("no loaded page to write to " + path);
    if (!IsPdfName(path)) throw PdfError("cannot write " + path + ": pages are written to PDF files only");
    WritePage(*found->second, path);
    return 0;
  } catch (const PdfError& e) {
    Fail(e.what());
    return -1;
  }
}

void PageFileOperations::WritePage(const LoadedPage& page, const std::string& path) {
  FileStamp now;
  if (!Stamp(page.path, now) || !(now == page.stamp)) throw PdfError(page.path + " changed after its page was loaded");
  PdfImage image;
  if (page.kind == Kind::kJpeg) {
    image = ReadJpegFileImage(page.path);
  } else {
    image = WithPdfErrors([&] {
      pages::TiffHandle file = pages::TiffHandle::ReadFile(page.path);
      file.GoTo(page.directory);
      return ReadTiffPageImage(file);
    });
  }
  // An open document is finished unless this write appends to the same path.
  if (document_ && !(append_ && SameFile(document_->path(), path))) FinishDocument();
  if (!document_)
    document_ = std::make_unique<PdfBuilder>(path, title_,
                                             append_ ? PdfBuilder::Start::kAddToExisting : PdfBuilder::Start::kNew);
  if (append_) {
    document_->AddPage(image);
    return;
  }
  // Without append, the builder is moved to a local so that document_ stays empty after the
  // commit.
  const std::unique_ptr<PdfBuilder> document = std::move(document_);
  document->AddPage(image);
  document->Commit();
}

}  // namespace folvex
