#include "ocr_program/TextLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "pdf/PdfOutput.h"

namespace folvex::ocr_program {

namespace {

// Every glyph of the overlay font is half an em wide.
constexpr double kGlyphWidth = 0.5;

struct Point {
  double x = 0;
  double y = 0;
};

// Code points of Windows-1252's bytes 0x80 to 0x9F (0 where the code has none).
constexpr uint16_t kHighCodes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char WinAnsiByte(uint32_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code >= 0xA0 && code <= 0xFF) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHighCodes[i] != 0 && kHighCodes[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// The next code point of UTF-8 text from i on; a byte that starts no valid sequence
// counts as one unknown character.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i++);
  if (first < 0x80) return first;
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : -1;
  if (more < 0 || i + more > text.size()) return 0xFFFD;
  uint32_t code = first & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (byte(i++) & 0x3F);
  }
  return code;
}

// A PDF literal string: the bytes as they are, with "(", ")" and "\\" escaped and line
// breaks written as escapes.
std::string Literal(const std::string& bytes) {
  std::string text = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    if (c == '\r') {
      text += "\\r";
      continue;
    }
    if (c == '\n') {
      text += "\\n";
      continue;
    }
    text += c;
  }
  return text + ")";
}

// A number with at most the given decimals (the layer needs a tenth of a point at most).
std::string Rounded(double value, int decimals) {
  const double scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
  return PdfNumber(std::round(value * scale) / scale);
}

// Maps points of the upright page (pixels, y down) to the stored page's PDF space
// (points, y up). The upright page is the stored one turned clockwise quarterTurns
// times; one clockwise turn of a w x h picture sends (x, y) to (h - y, x), so each turn
// is undone by (u, v) -> (v, h - u).
class UprightToStored {
 public:
  UprightToStored(int quarterTurns, const StoredPage& page) : turns_(((quarterTurns % 4) + 4) % 4), page_(page) {}

  Point operator()(Point upright) const {
    Point p = upright;
    for (int step = turns_; step-- > 0;) {
      // Before turn number step the picture had the stored size for even steps and the
      // swapped size for odd ones.
      const double heightBefore = step % 2 == 0 ? page_.height : page_.width;
      p = {p.y, heightBefore - p.x};
    }
    return {p.x * 72.0 / page_.xDpi, (page_.height - p.y) * 72.0 / page_.yDpi};
  }

 private:
  int turns_;
  StoredPage page_;
};

}  // namespace

std::string WinAnsiText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) out += WinAnsiByte(NextCodePoint(utf8, i));
  return out;
}

int UprightRotation(int quarterTurns) { return (((quarterTurns % 4) + 4) % 4) * 90; }

std::string TextLayerContent(const PageText& text, const StoredPage& page) {
  if (text.words.empty() || page.width <= 0 || page.height <= 0) return "";
  const UprightToStored map(text.quarterTurns, page);
  std::string ops = "BT 3 Tr /F 1 Tf\n";
  // One line at a time: its font size is the line's height, its baseline a fifth of that
  // above the line's bottom (where descenders end). The line's first word sets the text
  // matrix; each next word moves along the line from the one before (Td, in units of
  // the font size). Each word's glyphs are stretched (Tz) to fill its box.
  for (size_t first = 0; first < text.words.size();) {
    size_t end = first;
    int top = text.words[first].top, bottom = text.words[first].bottom;
    while (end < text.words.size() && text.words[end].line == text.words[first].line) {
      top = std::min(top, text.words[end].top);
      bottom = std::max(bottom, text.words[end].bottom);
      ++end;
    }
    const double height = bottom - top;
    const double baseline = bottom - height * 0.2;
    const Point origin = map({double(text.words[first].left), baseline});
    const Point along = map({double(text.words[first].left) + 1, baseline});
    const Point up = map({double(text.words[first].left), baseline - 1});
    ops += Rounded((along.x - origin.x) * height, 2) + " " + Rounded((along.y - origin.y) * height, 2) + " " +
           Rounded((up.x - origin.x) * height, 2) + " " + Rounded((up.y - origin.y) * height, 2) + " " +
           Rounded(origin.x, 1) + " " + Rounded(origin.y, 1) + " Tm";
    // Where the text matrix stands, in pixels along the line from the first word.
    double at = text.words[first].left;
    for (size_t i = first; i < end; ++i) {
      const Word& word = text.words[i];
      const std::string bytes = WinAnsiText(word.text);
      if (bytes.empty()) continue;
      if (word.left != at) ops += " " + Rounded((word.left - at) / height, 2) + " 0 Td";
      at = word.left;
      const double stretch = (word.right - word.left) / (bytes.size() * kGlyphWidth * height);
      ops += " " + Rounded(stretch * 100, 0) + " Tz" + Literal(bytes) + "Tj";
    }
    ops += "\n";
    first = end;
  }
  return ops + "ET\n";
}

}  // namespace folvex::ocr_program
