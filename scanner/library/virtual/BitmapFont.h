#pragma once
// A tiny 5 x 7 bitmap font for the virtual scanner's test pages: capital letters,
// digits and a few signs, drawn smoothed to 10 x 14 so that text recognition reads the
// pages (square pixels read "V" as "W" and "N" as "M").
#include <array>
#include <cstdint>

namespace folvex::scanner::library {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The rows of a character, top first, leftmost pixel in bit 4. Small letters take
// their capital; a character the font lacks is blank.
std::array<uint8_t, kGlyphHeight> Glyph(char c);

inline constexpr int kSmoothWidth = 2 * kGlyphWidth;
inline constexpr int kSmoothHeight = 2 * kGlyphHeight;
// The glyph doubled with its diagonal steps filled in (the Scale2x rule): rows top
// first, leftmost pixel in bit 9.
std::array<uint16_t, kSmoothHeight> SmoothGlyph(char c);

}  // namespace folvex::scanner::library
