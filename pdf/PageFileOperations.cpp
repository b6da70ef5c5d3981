/*
 * Carries out the station's page-file calls, reporting each failure as one line through the
 * failure callback and returning -1 or 0 instead of throwing. LoadPage only notes where a page
 * lies, plus a stamp of its file (device, inode, size, modification time). WriteToFilename
 * compares the stamp again and reads the page only at that point. One TIFF stays open in tiff_
 * together with the directory offsets passed so far. Written pages go into document_, which
 * FinishDocument commits.
 */
#include "pdf/PageFileOperations.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "pdf/PageImages.h"
#include "pdf/PdfError.h"
#include "pdf/PdfReading.h"
#include "pages/TiffHandle.h"

namespace folvex::pdf {

namespace {

// Checks for the JPEG start-of-image marker followed by the first byte of the next marker. A file
// shorter than three bytes fails the read.
bool LooksLikeJpeg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[3] = {};
  return in.read(reinterpret_cast<char*>(head), sizeof head) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool IsPdfName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pdf";
}

// Compared by name only, after resolving against the working directory, so "out/../a.pdf" and
// "a.pdf" match.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

}  // namespace

PageFileOperations::PageFileOperations(std::function<void(const std::string&)> failure, DecodeCheck tiffCheck)
    : failure_(std::move(failure)), tiffCheck_(tiffCheck) {}

PageFileOperations::~PageFileOperations() { FinishDocument(); }

void PageFileOperations::SetFileAppendFlag(int append) {
  append_ = append != 0;
  if (append_) return;
  FinishDocument();
  tiff_.reset();  // the job's page file is closed with its document
}

// The builder leaves document_ before Commit, so even a failed commit leaves no document open, and
// the builder is destroyed on return.
void PageFileOperations::FinishDocument() {
  if (!document_) return;
  std::unique_ptr<PdfBuilder> document = std::move(document_);
  try {
    document->Commit();
  } catch (const PdfError& e) {
    Fail(e.what());
  }
}

int PageFileOperations::GetFilePageCount(const std::string& path) {
  // The PDF being built is committed first, so the count sees the pages written to it.
  if (document_ && SameFile(document_->path(), path)) FinishDocument();
  try {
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
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. A rewrite within the same second
  // therefore differs wherever the file system records nanoseconds.
  stamp = {st.st_dev, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

struct PageFileOperations::OpenTiff {
  std::string path;
  FileStamp stamp;
  pages::TiffHandle file;
  std::vector<uint64_t> directories;  // the offsets of the pages' directories seen so far
  size_t current = 0;                 // the page whose directory is current
  bool fresh = true;                  // nothing has been read from it since
};

PageFileOperations::OpenTiff& PageFileOperations::TiffFile(const std::string& path, const FileStamp& stamp) {
  // A new path or a changed stamp reopens the file, and the offset list starts again with page 0's
  // directory.
  if (!tiff_ || tiff_->path != path || !(tiff_->stamp == stamp)) {
    tiff_.reset();
    pages::TiffHandle file = WithPdfErrors([&] { return pages::TiffHandle::ReadFile(path); });
    const uint64_t first = file.CurrentOffset();
    tiff_ = std::make_unique<OpenTiff>(OpenTiff{path, stamp, std::move(file), {first}});
  }
  return *tiff_;
}

bool PageFileOperations::Reach(OpenTiff& tiff, size_t index) {
  // Nothing has been read since this page was reached, so its directory is still the current one.
  if (index == tiff.current && tiff.fresh) return true;
  try {
    return WithPdfErrors([&] {
      // The next page is read on from the current one; any other page is gone to by its
      // offset, known once the walk has passed it.
      if (index != tiff.current + 1 && index < tiff.directories.size()) {
        tiff.file.GoTo(tiff.directories[index]);
        tiff.current = index;
      }
      while (tiff.current < index) {
        if (!tiff.file.Next()) return false;
        if (++tiff.current == tiff.directories.size()) tiff.directories.push_back(tiff.file.CurrentOffset());
      }
      tiff.fresh = true;
      return true;
    });
  } catch (...) {
    // A failed walk leaves the position of the open file unknown, so the file is closed and
    // reopened on its next use.
    tiff_.reset();
    throw;
  }
}

intptr_t PageFileOperations::LoadPage(const std::string& path, int index) {
  try {
    auto page = std::make_unique<LoadedPage>();
    page->path = path;
    if (index < 0 || !Stamp(path, page->stamp)) throw PdfError("no page " + std::to_string(index) + " in " + path);
    if (pages::LooksLikeTiff(path)) {
      page->kind = Kind::kTiff;
      page->index = static_cast<size_t>(index);
      OpenTiff& tiff = TiffFile(path, page->stamp);
      if (!Reach(tiff, page->index)) throw PdfError("no page " + std::to_string(index) + " in " + path);
      page->directory = tiff.directories[page->index];
    } else if (LooksLikeJpeg(path) && index == 0) {
      page->kind = Kind::kJpeg;
      page->directory = 0;
    } else {
      throw PdfError("no page " + std::to_string(index) + " in " + path);
    }
    // The handle is the page's address, which is never 0 for a live page, so 0 can mean failure.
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
    OpenTiff& tiff = TiffFile(page.path, page.stamp);
    // The directory offset noted at load must still be the one reached, which is a second check
    // beside the stamp.
    if (!Reach(tiff, page.index) || tiff.file.CurrentOffset() != page.directory)
      throw PdfError(page.path + " changed after its page was loaded");
    // Reading the page moves libtiff on, so the next Reach returns to the page by its offset.
    tiff.fresh = false;
    try {
      image = ReadTiffPageImage(tiff.file, tiffCheck_);
    } catch (const PdfError&) {
      tiff_.reset();  // a damaged page may leave libtiff's reading in any state
      throw;
    }
  }
  // Appending to the same PDF keeps its builder open. A write to another PDF, or any write without
  // the flag, commits the open one first.
  if (document_ && !(append_ && SameFile(document_->path(), path))) FinishDocument();
  if (!document_)
    document_ = std::make_unique<PdfBuilder>(path, title_,
                                             append_ ? PdfBuilder::Start::kAddToExisting : PdfBuilder::Start::kNew);
  if (append_) {
    document_->AddPage(image);
    return;
  }
  // Without the flag the builder is local, so document_ stays empty and the one-page PDF is
  // committed at once; tiff_ is closed along with it.
  const std::unique_ptr<PdfBuilder> document = std::move(document_);
  tiff_.reset();
  document->AddPage(image);
  document->Commit();
}

}  // namespace folvex::pdf
