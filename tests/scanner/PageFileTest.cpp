// Page files as the scanner library writes them, read back with libtiff and libjpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/StationError.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PageFile.h"
#include "tests/scanner/ScannerTestSupport.h"
#include "tests/support/FileSizeLimit.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace folvex::test {
namespace {

// A page whose every byte differs from its neighbours, so that a lost or shifted byte
// shows.
pages::PageImage Pattern(int width, int height, int bitsPerPixel, double dpi) {
  // Byte i is i*37 + i/7 taken mod 256, so byte 0 is 0, byte 1 is 37, and byte 7 is 260, stored as
  // 4. Neighbours differ by 37 or 38, never by a multiple of 256.
  pages::PageImage page = pages::PageImage::Blank(width, height, bitsPerPixel, dpi);
  for (size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  // For 123 one-bit pixels, 123 % 8 is 3 and the mask is 0xFF << 5 = 0xE0. It keeps the three
  // pixel bits of the last byte and clears the five pad bits, since a writer need not keep those
  // and ReadRows compares whole bytes.
  if (bitsPerPixel == 1 && width % 8)  // bits beyond the last pixel are not part of the page
    for (int y = 0; y < height; ++y) page.Row(y)[page.BytesPerRow() - 1] &= uint8_t(0xFF << (8 - width % 8));
  return page;
}

// Decodes every scanline through libtiff and joins them. An unreadable file gives an empty vector,
// and a failed scanline stops the loop, so either shows as a mismatch against the page. Rows are
// TIFFScanlineSize bytes wide, 16 for 123 one-bit pixels, so the page must store its rows at that
// width for the comparison to hold.
std::vector<uint8_t> ReadRows(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> rows;
  if (!tif) return rows;
  uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  std::vector<uint8_t> row(TIFFScanlineSize(tif));
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
    rows.insert(rows.end(), row.begin(), row.end());
  }
  TIFFClose(tif);
  return rows;
}

// All fields stay 0 when the header cannot be read.
struct JpegFacts {
  int width = 0, height = 0, components = 0, densityUnit = 0, xDensity = 0;
};

// Reads only the JPEG header, from memory, using libjpeg's standard error manager; the facts are
// filled only when jpeg_read_header returns JPEG_HEADER_OK.
JpegFacts ReadJpegFacts(const std::string& data) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  JpegFacts facts;
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
    facts = {int(info.image_width), int(info.image_height), info.num_components, info.density_unit, info.X_density};
  jpeg_destroy_decompress(&info);
  return facts;
}

// Reads a little-endian 32-bit value at a byte offset: bytes 03 00 00 00 give 3. The top byte is
// widened to uint32_t before the shift by 24 so that a byte of 0x80 or more does not shift into
// the sign bit of int.
uint32_t Le32(const std::string& data, size_t at) {
  return uint8_t(data[at]) | uint8_t(data[at + 1]) << 8 | uint8_t(data[at + 2]) << 16 |
         uint32_t(uint8_t(data[at + 3])) << 24;
}

class PageFileTest : public ScannerTest {};

// compression is the request handed to options.tiff.Set, while storedCompression and photometric
// are the libtiff tag values the written file must carry.
struct LosslessCase {
  int bitsPerPixel;
  int pixelType;
  int compression;  // 0: the library's choice
  uint16_t storedCompression;
  uint16_t photometric;
};

TEST_F(PageFileTest, TiffPagesKeepEveryPixelAndTheirResolution) {
  const LosslessCase cases[] = {
      {1, TWPT_BW, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE},
      {1, TWPT_BW, kTiffNone, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE},
      {8, TWPT_GRAY, 0, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK},
      {8, TWPT_GRAY, kTiffLzw, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK},
      {24, TWPT_RGB, 0, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB},
      {24, TWPT_RGB, kTiffPackBits, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB},
  };
  // Every case writes to the same path, replacing the file of the case before it.
  for (const LosslessCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, compression " << c.storedCompression);
    scanner::library::PageFileOptions options;
    // With 0 the options keep the library's own choice, which the case's storedCompression then
    // pins down; a refused Set ends the test.
    if (c.compression) {
      ASSERT_TRUE(options.tiff.Set(c.pixelType, c.compression));
    }
    const pages::PageImage page = Pattern(123, 45, c.bitsPerPixel, 200);
    const std::string path = OutputPath("page.TIF");
    scanner::library::WritePageFile(path, page, options);

    const TiffFacts facts = ReadTiffFacts(path);
    EXPECT_EQ(facts.width, 123u);
    EXPECT_EQ(facts.height, 45u);
    EXPECT_EQ(facts.compression, c.storedCompression);
    EXPECT_EQ(facts.photometric, c.photometric);
    EXPECT_EQ(facts.strips, 1u);
    EXPECT_EQ(facts.pages, 1u);
    EXPECT_FLOAT_EQ(facts.xDpi, 200);
    EXPECT_FLOAT_EQ(facts.yDpi, 200);
    // Equal bytes after decoding show that the compression lost nothing.
    EXPECT_EQ(ReadRows(path), page.pixels);
  }
}

// With no JPEGTables tag each strip must carry its own tables, so libjpeg reads the raw strip
// bytes as a standalone stream whose size must equal the page's.
TEST_F(PageFileTest, JpegInTiffStripsAreWholeJpegStreams) {
  for (int pixelType : {TWPT_RGB, TWPT_GRAY}) {
    scanner::library::PageFileOptions options;
    ASSERT_TRUE(options.tiff.Set(pixelType, kTiffJpeg));
    const pages::PageImage page = Pattern(64, 48, pixelType == TWPT_RGB ? 24 : 8, 150);
    const std::string path = OutputPath("colour.tif");
    scanner::library::WritePageFile(path, page, options);

    const TiffFacts facts = ReadTiffFacts(path);
    EXPECT_EQ(facts.compression, COMPRESSION_JPEG);
    // Colour is stored as YCbCr, and grey as minimum-is-black.
    EXPECT_EQ(facts.photometric, pixelType == TWPT_RGB ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(facts.strips, 1u);
    EXPECT_FALSE(facts.hasJpegTables);
    const JpegFacts strip = ReadJpegFacts(ReadRawStrip(path));
    EXPECT_EQ(strip.width, 64);
    EXPECT_EQ(strip.height, 48);
    EXPECT_EQ(strip.components, pixelType == TWPT_RGB ? 3 : 1);
  }
}

// Group 4 is accepted only for black and white, and JPEG is refused for it; a compression of 2 and
// a pixel type of 9 are refused as well, each Set returning false.
TEST_F(PageFileTest, CompressionsThatDoNotSuitThePixelTypeAreRefused) {
  scanner::library::TiffCompressions compressions;
  EXPECT_FALSE(compressions.Set(TWPT_GRAY, kTiffGroup4));
  EXPECT_FALSE(compressions.Set(TWPT_RGB, kTiffGroup4));
  EXPECT_FALSE(compressions.Set(TWPT_BW, kTiffJpeg));
  EXPECT_FALSE(compressions.Set(TWPT_BW, 2));
  EXPECT_FALSE(compressions.Set(9, kTiffDeflate));
  // A refusal leaves the earlier choice in force.
  EXPECT_EQ(compressions.For(Pattern(8, 8, 1, 100).Shape()), kTiffGroup4);
}

TEST_F(PageFileTest, BmpPagesCarryPaletteOrderAndResolution) {
  pages::PageImage colour = pages::PageImage::Blank(3, 2, 24, 300);
  // Page rows run top-down, so Row(1) is the bottom row, which BMP stores first. 300 dpi is 300 /
  // 0.0254 = 11811.02 pixels a metre, stored as 11811.
  colour.Row(1)[0] = 10, colour.Row(1)[1] = 20, colour.Row(1)[2] = 30;  // bottom-left pixel
  const std::string path = OutputPath("page.bmp");
  scanner::library::WritePageFile(path, colour, {});
  std::string data = ReadFile(path);
  ASSERT_EQ(data.substr(0, 2), "BM");
  EXPECT_EQ(Le32(data, 18), 3u);      // width
  EXPECT_EQ(Le32(data, 22), 2u);      // height, bottom row first
  EXPECT_EQ(uint8_t(data[28]), 24);   // bits a pixel
  EXPECT_EQ(Le32(data, 38), 11811u);  // 300 dpi in pixels a metre
  // Offset 10 of the file header holds where the pixel data starts, after the headers and any
  // palette.
  const size_t firstPixel = Le32(data, 10);
  EXPECT_EQ(uint8_t(data[firstPixel]), 30);  // blue, green, red
  EXPECT_EQ(uint8_t(data[firstPixel + 2]), 10);
  // Each 3-pixel row takes 9 bytes and is padded to 12, so two rows end the file 24 bytes after
  // the first pixel.
  EXPECT_EQ(data.size(), firstPixel + 2 * 12);  // rows padded to four bytes

  // Nine one-bit pixels take 2 bytes in the page. The palette maps 0 to white and 1 to black, so
  // the set bit of 0x80 must reach the file unchanged.
  pages::PageImage blackAndWhite = pages::PageImage::Blank(9, 1, 1, 200);
  blackAndWhite.Row(0)[0] = 0x80;  // the first pixel black
  scanner::library::WritePageFile(path, blackAndWhite, {});
  data = ReadFile(path);
  EXPECT_EQ(uint8_t(data[28]), 1);
  EXPECT_EQ(Le32(data, 46), 2u);                                            // colours in the palette
  EXPECT_EQ(data.substr(54, 8), std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));  // 0 white, 1 black
  EXPECT_EQ(uint8_t(data[Le32(data, 10)]), 0x80);
}

// Each depth is written at 240 dpi, and a one-bit page becomes a single-component JPEG. A density
// unit of 1 means dots per inch in the JFIF header.
TEST_F(PageFileTest, JpegFilesCarryTheirResolution) {
  const struct {
    int bitsPerPixel;
    int components;
  } cases[] = {{1, 1}, {8, 1}, {24, 3}};
  for (const auto& c : cases) {
    const std::string path = OutputPath("page.jpg");
    scanner::library::WritePageFile(path, Pattern(40, 30, c.bitsPerPixel, 240), {});
    const JpegFacts facts = ReadJpegFacts(ReadFile(path));
    EXPECT_EQ(facts.width, 40);
    EXPECT_EQ(facts.height, 30);
    EXPECT_EQ(facts.components, c.components);
    EXPECT_EQ(facts.densityUnit, 1);
    EXPECT_EQ(facts.xDensity, 240);
  }
}

// ".img" names no format, so the saveFormat in the options decides. "II*\0" is how a little-endian
// TIFF begins.
TEST_F(PageFileTest, AnExtensionWithoutFormatTakesTheSaveFormat) {
  scanner::library::PageFileOptions options;
  options.saveFormat = TWFF_BMP;
  const std::string path = OutputPath("page.img");
  scanner::library::WritePageFile(path, Pattern(8, 8, 8, 100), options);
  EXPECT_EQ(ReadFile(path).substr(0, 2), "BM");
  options.saveFormat = TWFF_TIFF;
  scanner::library::WritePageFile(path, Pattern(8, 8, 8, 100), options);
  EXPECT_EQ(ReadFile(path).substr(0, 4), std::string("II*\0", 4));
}

// For each format, a folder that does not exist must give a StationError with kErrComponent that
// names the path, print nothing to the stderr that StderrOf captures, and leave no file.
TEST_F(PageFileTest, AMissingFolderIsAComponentErrorAndLeavesNoFile) {
  for (const char* name : {"page.tif", "page.bmp", "page.jpg"}) {
    const std::string path = OutputPath(std::string("missing/") + name);
    const std::string stderrText = StderrOf([&] {
      try {
        scanner::library::WritePageFile(path, Pattern(8, 8, 8, 100), {});
        ADD_FAILURE() << "no error for " << path;
      } catch (const base::StationError& e) {
        EXPECT_EQ(e.number(), base::kErrComponent);
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
      }
    });
    EXPECT_EQ(stderrText, "");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The noise page holds 600 * 600 * 3 = 1,080,000 bytes, far over the 64 KiB limit, so each writer
// fails partway through its file.
TEST_F(PageFileTest, AFullDiskKeepsTheEarlierPageAndLeavesNoPartialFile) {
  StartLog();
  // Noise does not compress: the page is as large in every format.
  pages::PageImage noise = pages::PageImage::Blank(600, 600, 24, 200);
  std::mt19937 random(7);
  for (uint8_t& byte : noise.pixels) byte = static_cast<uint8_t>(random());

  for (const char* name : {"page.tif", "page.bmp", "page.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = OutputPath(name);
    // A small page is written first so the test can show that a failed write leaves it byte for
    // byte and that no ".part" file stays behind.
    scanner::library::WritePageFile(path, Pattern(16, 16, 8, 100), {});
    const std::string earlier = ReadFile(path);
    const std::string stderrText = StderrOf([&] {
      // The limit lasts only for this scope, so the earlier write and the reads after it are not
      // held back by it.
      const FileSizeLimit full(64 * 1024);
      try {
        scanner::library::WritePageFile(path, noise, {});
        ADD_FAILURE() << "no error for " << path;
      } catch (const base::StationError& e) {
        EXPECT_EQ(e.number(), base::kErrComponent);
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        // libtiff gives a reason of its own; the others the system's.
        if (std::string(name) != "page.tif") {
          EXPECT_NE(e.description().find(std::strerror(EFBIG)), std::string::npos) << e.description();
        }
      }
    });
    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(ReadFile(path), earlier);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  }
  // libtiff's message is expected in the log that StartLog began, while stderr stays empty.
  EXPECT_NE(LogText().find("libtiff"), std::string::npos);  // its message went to the log
}

}  // namespace
}  // namespace folvex::test
