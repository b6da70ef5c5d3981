#pragma once
// Shrinks a page, row by row as it is decoded, to fit a box for the preview: each
// preview pixel is the average of the page pixels it covers. A page smaller than the
// box keeps its size.
#include <cstdint>
#include <memory>
#include <vector>

#include "jobs/imaging/AcquiredPage.h"
#include "ports/PreviewImage.h"

namespace folvex {

class PreviewScaler {
 public:
  PreviewScaler(const pages::PageShape& source, int boxWidth, int boxHeight);
  void AddRow(const uint8_t* row);
  // The preview; rows not given count as white.
  std::shared_ptr<const PreviewImage> Finish();

 private:
  void Flush();

  pages::PageShape source_;
  std::shared_ptr<PreviewImage> image_;
  std::vector<int> column_;        // preview column of each page column
  std::vector<uint32_t> covered_;  // page columns in each preview column
  std::vector<uint64_t> sums_;     // per preview column: black pixels (one bit) or sample sums
  int sourceRow_ = 0;
  int rowsInSums_ = 0;
  int outRow_ = 0;
};

}  // namespace folvex
