#include "pages/TiffPage.h"

#include <algorithm>
#include <cmath>

namespace folvex::pages {

uint32_t TiffField::Count() const {
  if (type == kTiffUndefined) return static_cast<uint32_t>(bytes.size());
  if (type == kTiffRational) return static_cast<uint32_t>(numbers.size() / 2);
  return static_cast<uint32_t>(numbers.size());
}

void TiffPage::Set(uint16_t tag, uint16_t type, std::vector<uint32_t> numbers) {
  std::erase_if(fields, [tag](const TiffField& f) { return f.tag == tag; });
  fields.push_back(TiffField{tag, type, std::move(numbers), {}});
}

void TiffPage::SetRational(uint16_t tag, double value) {
  const double whole = std::round(value);
  if (std::fabs(value - whole) < 1e-4)
    Set(tag, kTiffRational, {static_cast<uint32_t>(whole), 1});
  else
    Set(tag, kTiffRational, {static_cast<uint32_t>(std::lround(value * 1000)), 1000});
}

void TiffPage::SetBytes(uint16_t tag, std::string bytes) {
  std::erase_if(fields, [tag](const TiffField& f) { return f.tag == tag; });
  fields.push_back(TiffField{tag, kTiffUndefined, {}, std::move(bytes)});
}

uint32_t TiffPage::Number(uint16_t tag, uint32_t fallback) const {
  const auto it = std::find_if(fields.begin(), fields.end(), [tag](const TiffField& f) { return f.tag == tag; });
  return it == fields.end() || it->numbers.empty() ? fallback : it->numbers[0];
}

}  // namespace folvex::pages
