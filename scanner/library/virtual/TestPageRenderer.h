#pragma once
// The virtual scanner's pages: a grid of 10 mm squares, a frame, a few lines of text,
// the page number in large figures and three colour patches, drawn at the page's size,
// resolution and pixel type. The same request always gives the same pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pages/PageLayout.h"

namespace folvex::scanner::library {

struct TestPageRequest {
  double widthMm = 0;
  double heightMm = 0;
  double dpi = 0;
  int pixelType = 0;  // TWPT value
  int pageNumber = 1;
  std::vector<std::string> lines;
};

pages::PageShape TestPageShape(const TestPageRequest& request);
// Draws the page a band of rows at a time and hands each row, top first, to row.
void RenderTestPage(const TestPageRequest& request, const std::function<void(const uint8_t* row)>& row);
// The whole page at once, for tools and benchmarks that want it in memory.
pages::PageImage RenderTestPageImage(const TestPageRequest& request);

}  // namespace folvex::scanner::library
