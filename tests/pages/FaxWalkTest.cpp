// The Group 4 check on pages coded by libtiff's own encoder: whole pages pass in either
// bit order and in one strip or many; the same data under a width one off, cut short or
// with a byte damaged is refused as a damaged page naming the file.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pages/PageError.h"
#include "pages/TiffHandle.h"
#include "pages/TiffLayout.h"

namespace folvex::test {
namespace {

using pages::TiffHandle;

// A bitmap of bytes, one a pixel: 1 is ink.
using Bitmap = std::vector<std::vector<uint8_t>>;
using Content = std::function<Bitmap(int width, int height)>;

// Lines of letter-like blocks with stems, bars and a diagonal.
Bitmap TextLike(int width, int height) {
  Bitmap rows(height, std::vector<uint8_t>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inLine = y % 12 < 9, stem = x % 7 < 2, bar = y % 12 == 4 && x % 14 < 9;
      rows[y][x] = (inLine && (stem || bar) && (x / 7) % 5 != 4) || x == y;
    }
  return rows;
}

// Pixels of noise: runs mostly a few pixels long.
Bitmap RandomPixels(int width, int height) {
  std::mt19937 random(width * 31 + height);
  Bitmap rows(height, std::vector<uint8_t>(width));
  for (auto& row : rows)
    for (auto& pixel : row) pixel = random() % 3 == 0;
  return rows;
}

// Runs of any length up to 2600, each line unlike the last: every run code, make-up codes
// past 1728 included, and horizontal mode throughout.
Bitmap RandomRuns(int width, int height) {
  std::mt19937 random(width + height * 7);
  Bitmap rows(height, std::vector<uint8_t>(width));
  for (auto& row : rows) {
    uint8_t ink = random() % 2;
    for (int x = 0; x < width;) {
      // Two draws in two statements: their order in one expression is the compiler's
      // choice, and the pages must be the same in every build.
      const bool longRun = random() % 4 == 0;
      const int run = static_cast<int>(random() % (longRun ? 2601 : 40));
      for (int end = std::min(width, x + run); x < end; ++x) row[x] = ink;
      ink ^= 1;
    }
  }
  return rows;
}

// Stripes of 1 to 5 pixels, the same on every row: each row after the first is V0 codes
// only, more of them than one look at the bits takes, and each row ends inside a run of
// them.
Bitmap Stripes(int width, int height) {
  std::vector<uint8_t> row(width);
  for (int x = 0, stripe = 0; x < width; ++stripe)
    for (int end = std::min(width, x + 1 + stripe % 5); x < end; ++x) row[x] = stripe % 2;
  return Bitmap(height, row);
}

struct Coding {
  uint16_t fillOrder;
  uint32_t rowsPerStrip;
};

// The bitmap as a Group 4 TIFF file from libtiff's encoder.
std::string Group4File(const Bitmap& rows, int width, Coding coding) {
  TiffHandle file = TiffHandle::WriteBytes();
  TIFF* tif = file.get();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rows.size()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, coding.fillOrder);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip);
  std::vector<uint8_t> packed((width + 7) / 8);
  for (uint32_t y = 0; y < rows.size(); ++y) {
    std::fill(packed.begin(), packed.end(), 0);
    for (int x = 0; x < width; ++x)
      if (rows[y][x]) packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    EXPECT_EQ(TIFFWriteScanline(tif, packed.data(), y, 0), 1);
  }
  return file.Close();
}

// The file's page again, its stored strips changed by damage and its width tag set to
// width: the data is carried over as stored, not coded again.
std::string Rewritten(const std::string& bytes, uint32_t width, const std::function<void(std::string&)>& damage) {
  TiffHandle in = TiffHandle::ReadBytes(bytes, "in.tif");
  const pages::TiffLayout page = pages::ReadTiffLayout(in);
  TiffHandle out = TiffHandle::WriteBytes();
  TIFF* tif = out.get();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, page.fillOrder);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
  for (uint32_t i = 0; i < page.strips; ++i) {
    std::string strip(static_cast<size_t>(TIFFRawStripSize(in.get(), i)), '\0');
    TIFFReadRawStrip(in.get(), i, strip.data(), static_cast<tmsize_t>(strip.size()));
    damage(strip);
    TIFFWriteRawStrip(tif, i, strip.data(), static_cast<tmsize_t>(strip.size()));
  }
  return out.Close();
}

// Runs the check on the file's first page, as the PDF writer does.
void CheckDecodes(const std::string& bytes, const std::string& path) {
  TiffHandle file = TiffHandle::ReadBytes(bytes, path);
  pages::CheckStripDecodes(file, pages::ReadTiffLayout(file));
}

struct NamedContent {
  const char* name;
  Content make;
};

// The damage tests use these: under a width one off their data no longer codes whole
// rows (rows of V0 codes, as the stripes' are, fit any width that their changes fit).
const NamedContent kContents[] = {{"text", TextLike}, {"noise", RandomPixels}, {"long runs", RandomRuns}};
const NamedContent kAllContents[] = {
    {"text", TextLike}, {"noise", RandomPixels}, {"long runs", RandomRuns}, {"stripes", Stripes}};

TEST(FaxWalkTest, PagesFromLibtiffsEncoderPassInEitherBitOrderAndAnyStrips) {
  for (const NamedContent& content : kAllContents)
    for (int width : {1, 7, 330, 1001, 1728, 2900})
      for (Coding coding : {Coding{FILLORDER_MSB2LSB, 40}, Coding{FILLORDER_LSB2MSB, 40}, Coding{FILLORDER_MSB2LSB, 7},
                            Coding{FILLORDER_LSB2MSB, 3}}) {
        SCOPED_TRACE(std::string(content.name) + ", width " + std::to_string(width) + ", fill order " +
                     std::to_string(coding.fillOrder) + ", rows per strip " + std::to_string(coding.rowsPerStrip));
        EXPECT_NO_THROW(CheckDecodes(Group4File(content.make(width, 40), width, coding), "page.tif"));
      }
}

TEST(FaxWalkTest, AWhitePageAndAnInkedPageOfExactlyOneLinePass) {
  const int width = 2561;
  EXPECT_NO_THROW(
      CheckDecodes(Group4File(Bitmap(1, std::vector<uint8_t>(width, 0)), width, {FILLORDER_MSB2LSB, 1}), "white.tif"));
  EXPECT_NO_THROW(
      CheckDecodes(Group4File(Bitmap(1, std::vector<uint8_t>(width, 1)), width, {FILLORDER_MSB2LSB, 1}), "black.tif"));
}

TEST(FaxWalkTest, DamagedDataIsRefusedAsADamagedPageNamingTheFile) {
  struct Damage {
    const char* name;
    int widthChange;
    std::function<void(std::string&)> apply;
  };
  const auto unchanged = [](std::string&) {};
  const Damage damages[] = {
      {"width one more", 1, unchanged},
      {"width one less", -1, unchanged},
      {"cut to half", 0, [](std::string& strip) { strip.resize(strip.size() / 2); }},
      // Eight bytes of zeros in the middle: no code of a row starts so (a single flipped
      // byte may spell other valid codes).
      {"bytes zeroed", 0, [](std::string& strip) { strip.replace(strip.size() / 2, 8, 8, '\0'); }},
      {"bytes after the end", 0, [](std::string& strip) { strip += "\x5a\x01"; }},
  };
  for (const NamedContent& content : kContents)
    for (int width : {330, 1001, 2900})
      for (uint16_t fillOrder : {FILLORDER_MSB2LSB, FILLORDER_LSB2MSB})
        for (const Damage& damage : damages) {
          SCOPED_TRACE(std::string(content.name) + ", width " + std::to_string(width) + ", fill order " +
                       std::to_string(fillOrder) + ": " + damage.name);
          const std::string whole = Group4File(content.make(width, 40), width, {fillOrder, 40});
          const std::string damaged = Rewritten(whole, width + damage.widthChange, damage.apply);
          try {
            CheckDecodes(damaged, "scans/page one.tif");
            ADD_FAILURE() << "damaged data passed";
          } catch (const pages::PageError& error) {
            EXPECT_EQ(error.cause(), pages::PageError::Cause::kContent);
            EXPECT_EQ(std::string(error.what()).rfind("damaged page in scans/page one.tif: ", 0), 0u) << error.what();
          }
        }
}

// Bits written out ("0" and "1"; spaces only for reading), the high bit of each byte
// first, the last byte filled up with zeros.
std::string Bits(std::string_view text) {
  std::string bytes;
  int count = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (count % 8 == 0) bytes += '\0';
    if (c == '1') bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (count % 8)));
    ++count;
  }
  return bytes;
}

// Codes written by hand for four rows of 16 pixels. Row 1, horizontal mode: white 3
// ("1000"), black 2 ("11"), then V0 onto the end. Each next row the same: three V0.
TEST(FaxWalkTest, HandWrittenCodesPassOrAreRefusedForWhatTheyAre) {
  const std::string row1 = "001 1000 11 1 ";
  const std::string endOfBlock = " 000000000001 000000000001";
  struct Case {
    const char* name;
    std::string bits;
    const char* refusal;  // nullptr: the page passes
  };
  const Case cases[] = {
      {"rows of V0 codes", row1 + "111 111 111", nullptr},
      {"an end-of-block code after the last row", row1 + "111 111 111" + endOfBlock, nullptr},
      // Pass mode: a0 goes to b2 (pixel 5), the row white; V0 then ends it.
      {"pass mode", row1 + "0001 1 1 1", nullptr},
      {"a row missing", row1 + "111 111", "its Group 4 data ends after 3 of 4 rows"},
      {"a code cut by the end", row1 + "111 111 11", "its Group 4 data ends after 3 of 4 rows"},
      {"an end-of-line code in a row", row1 + "000000000001", "its Group 4 data ends after 1 of 4 rows"},
      {"uncompressed mode", row1 + "0000001 111", "its Group 4 data uses uncompressed mode (not read) in row 2"},
      // V0 onto pixel 3, then VL3 onto pixel 2.
      {"a change left of a0", row1 + "1 0000010 1", "its Group 4 data goes back in row 2"},
      // V0, V0, then VR3 onto pixel 19.
      {"a change past the end", row1 + "11 0000011", "its Group 4 data has a change past the end of row 2"},
      // Horizontal mode: white 3, black 14.
      {"a run past the end", row1 + "001 1000 00000111", "its Group 4 data has a run past the end of row 2"},
      {"no code", row1 + "00000001 1", "its Group 4 data has a code that is not valid in row 2"},
      {"a bit after the end-of-block code", row1 + "111 111 111" + endOfBlock + "1",
       "its Group 4 data goes on past its last row"},
  };
  const int width = 16, rows = 4;
  const std::string white = Group4File(Bitmap(rows, std::vector<uint8_t>(width)), width, {FILLORDER_MSB2LSB, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = Rewritten(white, width, [&](std::string& strip) { strip = Bits(c.bits); });
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(CheckDecodes(page, "hand.tif"));
      continue;
    }
    try {
      CheckDecodes(page, "hand.tif");
      ADD_FAILURE() << "passed";
    } catch (const pages::PageError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("damaged page in hand.tif: ") + c.refusal);
    }
  }
}

TEST(FaxWalkTest, StripsThatHoldFewerRowsThanThePageAreRefused) {
  const std::string whole = Group4File(TextLike(330, 40), 330, {FILLORDER_MSB2LSB, 40});
  TiffHandle in = TiffHandle::ReadBytes(whole, "in.tif");
  pages::TiffLayout page = pages::ReadTiffLayout(in);
  page.height = 41;
  EXPECT_THROW(pages::CheckStripDecodes(in, page), pages::PageError);
}

}  // namespace
}  // namespace folvex::test
