/*
 * Shrinks decoded page rows into a preview by averaging boxes of page pixels. The constructor
 * fixes the preview size, maps each page column to a preview column, and counts how many page
 * columns land in each. AddRow adds one row's samples into per-column sums. When the next row
 * belongs to a different preview row, Flush turns the sums into averaged opaque pixels and clears
 * them. Rows must come top to bottom, and Finish flushes the last band. Preview rows that are
 * never reached keep the white they were filled with.
 */
#include "jobs/imaging/PreviewScaler.h"

#include <algorithm>

namespace folvex {

namespace {
// Integer scaling done in 64 bits: for example, page row 150 of 300 with a 100-row preview gives
// preview row 50.
int PreviewRowOf(int y, int sourceHeight, int height) {
  return static_cast<int>(static_cast<int64_t>(y) * height / sourceHeight);
}
}  // namespace

PreviewScaler::PreviewScaler(const pages::PageShape& source, int boxWidth, int boxHeight) : source_(source) {
  // The scale is capped at 1 so a smaller page keeps its size. For example, a 2480x3508 page in a
  // 400x400 box gives min(1, 0.161, 0.114), which is a 283x400 preview.
  const double scale =
      std::min({1.0, static_cast<double>(boxWidth) / source.width, static_cast<double>(boxHeight) / source.height});
  auto image = std::make_shared<PreviewImage>();
  // The floor of one pixel keeps a very thin page from giving an empty preview.
  image->width = std::max(1, static_cast<int>(source.width * scale + 0.5));
  image->height = std::max(1, static_cast<int>(source.height * scale + 0.5));
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0xFFFFFFFFu);
  image_ = std::move(image);

  column_.resize(source.width);
  covered_.assign(image_->width, 0);
  for (int x = 0; x < source.width; ++x) {
    // Because the preview is never wider than the page, consecutive columns step by at most one,
    // so every preview column gets at least one page column and Flush never divides by zero.
    column_[x] = static_cast<int>(static_cast<int64_t>(x) * image_->width / source.width);
    ++covered_[column_[x]];
  }
  sums_.assign(static_cast<size_t>(image_->width) * (source.bitsPerPixel == 24 ? 3 : 1), 0);
}

void PreviewScaler::AddRow(const uint8_t* row) {
  if (sourceRow_ >= source_.height) return;
  const int target = PreviewRowOf(sourceRow_, source_.height, image_->height);
  // A change of preview row closes the band collected so far before this row is added.
  if (target != outRow_) Flush();
  outRow_ = target;
  switch (source_.bitsPerPixel) {
    case 1: {
      // Mostly white paper: only the set (black) bits cost anything.
      const size_t bytes = source_.BytesPerRow();
      for (size_t i = 0; i < bytes; ++i) {
        // Clearing the lowest set bit each turn visits only black pixels. The leftmost pixel is
        // the high bit, so for byte 0x80 at i=0, ctz is 7 and x is 0.
        for (unsigned bits = row[i]; bits != 0; bits &= bits - 1) {
          const int x = static_cast<int>(8 * i) + 7 - __builtin_ctz(bits);
          // Padding bits past the page width in the last byte are skipped.
          if (x < source_.width) ++sums_[column_[x]];
        }
      }
      break;
    }
    case 8:
      for (int x = 0; x < source_.width; ++x) sums_[column_[x]] += row[x];
      break;
    // Any other depth is read as 24-bit RGB, three bytes a pixel.
    default:
      for (int x = 0; x < source_.width; ++x) {
        uint64_t* sum = &sums_[3 * column_[x]];
        sum[0] += row[3 * x];
        sum[1] += row[3 * x + 1];
        sum[2] += row[3 * x + 2];
      }
      break;
  }
  ++rowsInSums_;
  ++sourceRow_;
}

void PreviewScaler::Flush() {
  if (rowsInSums_ == 0) return;
  uint32_t* out = image_->pixels.data() + static_cast<size_t>(outRow_) * image_->width;
  for (int x = 0; x < image_->width; ++x) {
    // The divisor is page columns times rows in the band, so each preview pixel is a box average.
    const uint64_t count = static_cast<uint64_t>(covered_[x]) * rowsInSums_;
    uint64_t r, g, b;
    if (source_.bitsPerPixel == 1) {
      // The sum counts black pixels, and the black share is inverted to a grey level. For example,
      // with count 12 and 3 black pixels, (765+6)/12 is 64, giving 191.
      r = g = b = 255 - (255 * static_cast<uint64_t>(sums_[x]) + count / 2) / count;
    } else if (source_.bitsPerPixel == 8) {
      r = g = b = (sums_[x] + count / 2) / count;
    } else {
      r = (sums_[3 * x] + count / 2) / count;
      g = (sums_[3 * x + 1] + count / 2) / count;
      b = (sums_[3 * x + 2] + count / 2) / count;
    }
    out[x] = static_cast<uint32_t>(0xFF000000u | (r << 16) | (g << 8) | b);
  }
  // The sums are cleared so the next band starts from zero.
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsInSums_ = 0;
}

std::shared_ptr<const PreviewImage> PreviewScaler::Finish() {
  Flush();
  return image_;
}

}  // namespace folvex
