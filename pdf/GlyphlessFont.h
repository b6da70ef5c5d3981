#pragma once
// The font of invisible text layers: a TrueType font whose one glyph draws nothing, used
// as a composite (Type0) font with the Identity-H encoding. A two-byte code is the
// character's Unicode code point (Basic Multilingual Plane), every code shows that one
// empty glyph half an em wide, and the ToUnicode map gives each code back as its
// character, so any recognised text is searchable and copyable and the font is embedded.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace folvex::pdf {

// The code that stands for characters the font cannot carry (beyond U+FFFF).
constexpr char16_t kGlyphlessReplacement = 0xFFFD;

// The font program itself: a complete TrueType file of two empty glyphs (.notdef and
// the blank), 1000 units to the em, each 500 units wide.
std::string GlyphlessTrueType();

// One object of the font for the PDF writer: its dictionary's keys (without "<<" and
// ">>"), and for a stream its (Flate-compressed) data, "/Length" left to the writer.
struct FontObject {
  int id = 0;
  std::string keys;
  std::optional<std::string> stream;
};

// Every object of the font, the Type0 font dictionary first; newId gives the object
// numbers.
std::vector<FontObject> GlyphlessFontObjects(const std::function<int()>& newId);

}  // namespace folvex::pdf
