/*
 * Fills a blank one-bit A4 page with rows of bitmap-font glyphs. Each letter and each gap comes
 * from a linear congruential generator started from the seed, so the same seed always gives the
 * same page.
 */
#include "bench/DensePrintPage.h"

#include "scanner/library/virtual/BitmapFont.h"

namespace folvex::bench {

pages::PageImage DensePrintPage(double dpi, int seed) {
  pages::PageImage page =
      pages::PageImage::Blank(static_cast<int>(8.27 * dpi), static_cast<int>(11.69 * dpi), 1, dpi);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned state = 2654435761u * static_cast<unsigned>(seed);
  const int margin = static_cast<int>(dpi / 3), advance = scanner::library::kSmoothWidth + 2,
            pitch = scanner::library::kSmoothHeight + 6;
  // Lines continue only while a whole glyph fits above the bottom margin, and glyphs only while
  // the next cell fits before the right margin.
  for (int top = margin; top + scanner::library::kSmoothHeight < page.height - margin; top += pitch) {
    for (int left = margin; left + advance < page.width - margin; left += advance) {
      state = state * 1103515245u + 12345u;
      // About one cell in seven is left blank, which breaks each line into words.
      if ((state >> 16) % 7 == 0) continue;  // a space between words
      const auto glyph = scanner::library::SmoothGlyph(letters[(state >> 8) % 36]);
      for (int r = 0; r < scanner::library::kSmoothHeight; ++r)
        for (int c = 0; c < scanner::library::kSmoothWidth; ++c)
          if (glyph[r] & (1u << (scanner::library::kSmoothWidth - 1 - c))) {
            const int x = left + c;
            // Bits are packed most significant first: x = 10 lands in byte 1 under the mask 0x20.
            page.Row(top + r)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          }
    }
  }
  return page;
}

}  // namespace folvex::bench
