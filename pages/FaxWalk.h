#pragma once
// A check of Group 4 (T.6) fax data that follows its codes without drawing a pixel: it
// keeps only the changing elements of the line above and of the line being coded.
#include <cstdint>
#include <string>
#include <string_view>

namespace folvex::pages {

// How the bits of each byte are ordered, as a TIFF page's FillOrder states it.
enum class FaxBitOrder { kHighBitFirst, kLowBitFirst };

// Throws a kContent PageError "damaged page in <path>: <why>" unless data codes exactly
// rows lines of width pixels: every code valid (uncompressed mode is not read), no run or
// changing element past a line's end, each line's runs adding up to width, and after the
// last line nothing but zero fill and an end-of-block code. Reads each strip of a page on
// its own: the line above its first line is white.
void WalkFaxStrip(std::string_view data, uint32_t width, uint32_t rows, FaxBitOrder order, const std::string& path);

}  // namespace folvex::pages
