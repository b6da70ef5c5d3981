#pragma once
// A tiny 5 x 7 bitmap font for the virtual scanner's test pages: capital letters,
// digits and a few signs.
#include <array>
#include <cstdint>

namespace folvex {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The rows of a character, top first, leftmost pixel in bit 4. Small letters take
// their capital; a character the font lacks is blank.
std::array<uint8_t, kGlyphHeight> Glyph(char c);

}  // namespace folvex
