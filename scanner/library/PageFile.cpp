/*
 * Writes one scanned page into a file, in the format the path's extension names or else the
 * configured save format. PageFileWriter opens path.part and hands its descriptor to a BMP, JPEG
 * or TIFF encoder. It feeds that encoder the rows and, at Finish, renames the part file over the
 * target. Every encoder failure passes through Fail, which drops the encoder, deletes the part
 * file and throws a ComponentError. Calls must come in the order Begin, Row once per row, Finish;
 * TiffCompressions supplies the TIFF compression for the page's pixel type.
 */
#include "scanner/library/PageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/StationError.h"
#include "base/Text.h"
#include "pages/PageEncoders.h"
#include "pages/PageError.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

bool TiffCompressions::Set(int pixelType, int compression) {
  // Group 4 codes one-bit pages only and JPEG codes grey or colour only, so these two are refused
  // for the wrong kind of page before anything is stored.
  const bool oneBit = pixelType == TWPT_BW;
  switch (compression) {
    case kTiffNone:
    case kTiffLzw:
    case kTiffDeflate:
    case kTiffPackBits:
      break;
    case kTiffGroup4:
      if (!oneBit) return false;
      break;
    case kTiffJpeg:
      if (oneBit) return false;
      break;
    default:
      return false;
  }
  // The codec check runs after the pairing check, so an unbuilt codec leaves the stored choice
  // unchanged.
  if (!pages::CodecConfigured(compression)) return false;
  switch (pixelType) {
    case TWPT_BW:
      blackWhite_ = compression;
      return true;
    case TWPT_GRAY:
      gray_ = compression;
      return true;
    case TWPT_RGB:
      color_ = compression;
      return true;
    default:
      return false;
  }
}

int TiffCompressions::For(const pages::PageShape& page) const {
  // Chooses by depth alone: 1 gives the black-and-white choice, 8 gives grey, and any other depth,
  // such as 24, gives colour.
  switch (page.bitsPerPixel) {
    case 1:
      return blackWhite_;
    case 8:
      return gray_;
    default:
      return color_;
  }
}

namespace {

int FormatOf(const std::string& path, int saveFormat) {
  // The comparison ignores case, so "Scan.TIF" gives TIFF, while "scan.png" falls back to
  // saveFormat; any save format that Begin does not list as BMP or JFIF is written as TIFF.
  const std::string extension = std::filesystem::path(path).extension().string();
  if (base::EqualsIgnoreCase(extension, ".tif") || base::EqualsIgnoreCase(extension, ".tiff")) return TWFF_TIFF;
  if (base::EqualsIgnoreCase(extension, ".bmp")) return TWFF_BMP;
  if (base::EqualsIgnoreCase(extension, ".jpg") || base::EqualsIgnoreCase(extension, ".jpeg")) return TWFF_JFIF;
  return saveFormat;
}

// libtiff's and libjpeg's messages go to the scanner log.
void LogMessage(pages::MessageLevel level, const std::string& text) {
  // Error messages become type 1 lines and everything else becomes type 15 traces.
  ScannerLog(level == pages::MessageLevel::kError ? 1 : 15, text);
}

}  // namespace

PageFileWriter::PageFileWriter(std::string path, const PageFileOptions& options)
    : path_(std::move(path)), partial_(path_ + ".part"), options_(options) {}

PageFileWriter::~PageFileWriter() {
  // No encoder means Begin never succeeded, or the page was already finished or failed, so there
  // is no part file of this writer's to remove.
  if (!encoder_) return;
  encoder_.reset();
  std::remove(partial_.c_str());  // a page never finished; no failure to tell from a destructor
}

void PageFileWriter::Fail(const std::string& reason) {
  encoder_.reset();
  std::remove(partial_.c_str());  // tidying only: the write's failure is the one thrown
  throw base::ComponentError("The scanned page could not be written to " + path_ + ": " + reason);
}

void PageFileWriter::Begin(const pages::PageShape& shape) {
  // O_TRUNC empties any part file left from an earlier page, so stale bytes never follow the new
  // ones.
  const int fd = open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(std::strerror(errno));
  // The encoder owns the descriptor from here on, whether it starts or not.
  try {
    switch (FormatOf(path_, options_.saveFormat)) {
      case TWFF_BMP:
        encoder_ = pages::OpenBmpEncoder(fd, shape);
        break;
      case TWFF_JFIF:
        encoder_ = pages::OpenJpegEncoder(fd, shape, LogMessage);
        break;
      default:
        encoder_ = pages::OpenTiffEncoder(fd, partial_, shape, options_.tiff.For(shape), LogMessage);
        break;
    }
  } catch (const pages::PageError& failure) {
    // The encoder has already closed the descriptor it took over, so Fail has only the part file
    // left to tidy.
    Fail(failure.what());
  }
}

void PageFileWriter::Row(const uint8_t* row) {
  try {
    encoder_->Row(row);
  } catch (const pages::PageError& failure) {
    Fail(failure.what());
  }
}

void PageFileWriter::Finish() {
  try {
    encoder_->Finish();
  } catch (const pages::PageError& failure) {
    Fail(failure.what());
  }
  // Dropping the encoder here makes the destructor skip its removal of the part file, whether the
  // rename below succeeds or throws.
  encoder_.reset();
  // std::rename replaces an existing file at path, so the old page stays intact until the new one
  // is complete.
  if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(partial_.c_str());  // tidying only: the rename's failure is the one thrown
    throw base::ComponentError("The scanned page could not be written to " + path_ + ": " + reason);
  }
}

void WritePageFile(const std::string& path, const pages::PageImage& page, const PageFileOptions& options) {
  PageFileWriter writer(path, options);
  writer.Begin(page.Shape());
  // Rows go in top to bottom, as every encoder expects.
  for (int y = 0; y < page.height; ++y) writer.Row(page.Row(y));
  writer.Finish();
}

}  // namespace folvex::scanner::library
