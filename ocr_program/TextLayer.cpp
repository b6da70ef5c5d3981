#include "ocr_program/TextLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "pdf/GlyphlessFont.h"
#include "pdf/PdfOutput.h"

namespace folvex::ocr_program {

namespace {

// Every glyph of the overlay font is half an em wide.
constexpr double kGlyphWidth = 0.5;
// The least gap left before the next word of a line, in ems: text extraction in content
// order (pdftotext -raw) glues two words whose gap is much under a third of an em,
// whatever space is drawn between them, and a word's box may reach almost to the next
// one (a speck beside it): such a word is drawn a little narrower than its box.
constexpr double kLeastGap = 0.3;

struct Point {
  double x = 0;
  double y = 0;
};

Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }

// The next code point of UTF-8 text from i on; a byte that starts no valid sequence
// counts as one unknown character.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i++);
  if (first < 0x80) return first;
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : -1;
  if (more < 0 || i + more > text.size()) return pdf::kGlyphlessReplacement;
  uint32_t code = first & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if ((byte(i) & 0xC0) != 0x80) return pdf::kGlyphlessReplacement;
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
double RoundedTo(double value, int decimals) {
  const double scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
  return std::round(value * scale) / scale;
}
std::string Rounded(double value, int decimals) { return pdf::PdfNumber(RoundedTo(value, decimals)); }

// Maps points of the upright page (pixels, y down) to the stored page's PDF space
// (points, y up). The upright page is the stored one, turned by page.skew, then turned
// clockwise quarterTurns times; one clockwise turn of a w x h picture sends (x, y) to
// (h - y, x), so each turn is undone by (u, v) -> (v, h - u).
class UprightToStored {
 public:
  UprightToStored(int quarterTurns, const StoredPage& page)
      : turns_(((quarterTurns % 4) + 4) % 4),
        page_(page),
        // Turning back is a turn by -skew, clockwise as seen (y points down).
        cos_(std::cos(-page.skew * std::numbers::pi / 180)),
        sin_(std::sin(-page.skew * std::numbers::pi / 180)) {}

  Point operator()(Point upright) const { return Map(upright, true); }

  // Where a direction from the point goes, not turned back by the skew: the direction as
  // the stored page shows it level.
  Point Direction(Point from, Point direction) const { return Map(from + direction, false) - Map(from, false); }

 private:
  Point Map(Point upright, bool turnBack) const {
    Point p = upright;
    for (int step = turns_; step-- > 0;) {
      // Before turn number step the picture had the stored size for even steps and the
      // swapped size for odd ones.
      const double heightBefore = step % 2 == 0 ? page_.height : page_.width;
      p = {p.y, heightBefore - p.x};
    }
    if (turnBack && page_.skew != 0) {
      const Point middle{page_.width / 2.0, page_.height / 2.0};
      const Point d = p - middle;
      p = middle + Point{d.x * cos_ - d.y * sin_, d.x * sin_ + d.y * cos_};
    }
    return {p.x * 72.0 / page_.xDpi, (page_.height - p.y) * 72.0 / page_.yDpi};
  }

  int turns_;
  StoredPage page_;
  double cos_, sin_;
};

// Where a word stands on the upright page, in pixels: the start of its baseline, the
// unit vectors along the baseline and up from it, the text's size and the word's length
// along the baseline. Without a measured baseline, the word's box stands in: its height
// the size, the baseline a fifth of it above the bottom (where descenders end).
struct Placement {
  Point start, along, up;
  double size = 0;
  double length = 0;
};

Placement PlacementOf(const Word& word) {
  Placement at;
  double baseLeft = word.baseLeft, baseRight = word.baseRight;
  at.size = word.lineHeight;
  if (word.lineHeight <= 0) {
    at.size = word.bottom - word.top;
    baseLeft = baseRight = word.bottom - at.size * 0.2;
  }
  const Point run{double(word.right - word.left), baseRight - baseLeft};
  at.length = std::hypot(run.x, run.y);
  at.start = {double(word.left), baseLeft};
  at.along = (1 / at.length) * run;
  at.up = {at.along.y, -at.along.x};
  return at;
}

}  // namespace

std::string GlyphlessCodes(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t code = NextCodePoint(utf8, i);
    if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) code = pdf::kGlyphlessReplacement;
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

int UprightRotation(int quarterTurns) { return (((quarterTurns % 4) + 4) % 4) * 90; }

std::string TextLayerContent(const PageText& text, const StoredPage& page) {
  if (text.words.empty() || page.width <= 0 || page.height <= 0) return "";
  const UprightToStored map(text.quarterTurns, page);
  const std::string space = GlyphlessCodes(" ");
  std::string ops = "BT 3 Tr /F 1 Tf\n";
  // A line's first word sets the text matrix (its baseline's direction and the line's
  // size); each next word of the line moves from the one before (Td, in the matrix's
  // units) to its own baseline. Each word's glyphs are stretched (Tz) to fill its box; a
  // space ends every word, so that text extraction parts them even where a line of
  // Tesseract's ends beside the next one (a speck between two words). On a page shown
  // askew as scanned, each word is turned back to where the scan shows it but stays
  // level: text extraction takes slanted text apart.
  double matrix[4] = {};  // the line's text matrix without its origin
  double lineSize = 0;    // in pixels
  Point pen;              // the origin of the last word drawn
  int lineNumber = -1;
  for (size_t i = 0; i < text.words.size(); ++i) {
    const Word& word = text.words[i];
    std::string codes = GlyphlessCodes(word.text);
    if (codes.empty()) continue;
    const Placement at = PlacementOf(word);
    const Point origin = map(at.start);
    if (word.line != lineNumber || lineNumber < 0) {
      if (lineNumber >= 0) ops += "\n";
      lineNumber = word.line;
      const Point along = map.Direction(at.start, at.size * at.along);
      const Point up = map.Direction(at.start, at.size * at.up);
      matrix[0] = RoundedTo(along.x, 2), matrix[1] = RoundedTo(along.y, 2);
      matrix[2] = RoundedTo(up.x, 2), matrix[3] = RoundedTo(up.y, 2);
      lineSize = at.size;
      pen = {RoundedTo(origin.x, 1), RoundedTo(origin.y, 1)};
      for (const double value : matrix) ops += pdf::PdfNumber(value) + " ";
      ops += pdf::PdfNumber(pen.x) + " " + pdf::PdfNumber(pen.y) + " Tm";
    } else {
      // The move in the matrix's units; the pen follows the rounded move, so that
      // rounding does not add up along a line.
      const Point move = origin - pen;
      const double det = matrix[0] * matrix[3] - matrix[1] * matrix[2];
      const double x = RoundedTo((move.x * matrix[3] - move.y * matrix[2]) / det, 2);
      const double y = RoundedTo((matrix[0] * move.y - matrix[1] * move.x) / det, 2);
      ops += " " + pdf::PdfNumber(x) + " " + pdf::PdfNumber(y) + " Td";
      pen = pen + Point{x * matrix[0] + y * matrix[2], x * matrix[1] + y * matrix[3]};
    }
    double length = at.length;
    double size = 1;  // the word's font size, in the line's
    if (i + 1 < text.words.size() && text.words[i + 1].line == word.line) {
      const Placement next = PlacementOf(text.words[i + 1]);
      const double room = (next.start.x - at.start.x) * at.along.x + (next.start.y - at.start.y) * at.along.y;
      if (room > kLeastGap * lineSize) {
        length = std::min(length, room - kLeastGap * lineSize);
      } else if (room > 0) {
        // Too close to the next word for a gap of the line's size (a speck read as a
        // letter): the word takes half the room, in a font so much smaller that the other
        // half is its own third of an em.
        length = std::min(length, room / 2);
        size = RoundedTo(room / 2 / (kLeastGap * lineSize), 2);
        if (size <= 0) size = 1;
      }
    }
    const double stretch = length / (codes.size() / 2 * kGlyphWidth * lineSize * size);
    codes += space;
    if (size != 1) ops += " /F " + pdf::PdfNumber(size) + " Tf";
    ops += " " + Rounded(stretch * 100, 0) + " Tz" + Literal(codes) + "Tj";
    if (size != 1) ops += " /F 1 Tf";
  }
  return ops + "\nET\n";
}

}  // namespace folvex::ocr_program
