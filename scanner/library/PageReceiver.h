#pragma once
// The receiver of a page on its way from the device to the acquisition file: it takes
// the rows one at a time, so that a page never has to be held whole in memory.
#include <cstdint>

#include "pages/PageLayout.h"

namespace folvex::scanner::library {

// What a source delivers a page into. The source calls it on the worker thread that
// scans the page.
class PageReceiver {
 public:
  virtual ~PageReceiver() = default;

  // Once a page, before its first row.
  virtual void Begin(const pages::PageShape& shape) = 0;
  // Each row of the page, top row first, BytesPerRow bytes packed as in pages::PageImage.
  virtual void Row(const uint8_t* row) = 0;
  // The device is warming up and cannot start yet: waits a while before the source
  // asks again. False when it has waited as long as a warm-up may take.
  virtual bool WaitForWarmUp() = 0;
};

// Hands a page held in memory to a receiver, row by row.
inline void DeliverPage(const pages::PageImage& page, PageReceiver& receiver) {
  receiver.Begin(page.Shape());
  for (int y = 0; y < page.height; ++y) receiver.Row(page.Row(y));
}

}  // namespace folvex::scanner::library
