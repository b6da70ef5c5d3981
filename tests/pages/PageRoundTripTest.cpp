// The page formats end to end on real files: each compression, bit depth and resolution
// written, read back and appended to a page file; BMP and JPEG files written and read;
// and the appender's promise that a page file is whole or absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pages/BmpReader.h"
#include "pages/JpegDecoder.h"
#include "pages/PageEncoders.h"
#include "pages/PageError.h"
#include "pages/TiffAppender.h"
#include "pages/TiffHandle.h"
#include "pages/TiffLayout.h"
#include "pages/TiffStripEncoder.h"
#include "tests/support/FileSizeLimit.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;
using pages::PageImage;

// A page with text-like detail: stripes, a diagonal and soft gradients in colour.
PageImage Pattern(int width, int height, int bits, double xDpi, double yDpi) {
  // Blank takes only the X resolution, so the Y resolution is set afterwards; that is how the
  // 204x98 fax case keeps two different values.
  PageImage page = PageImage::Blank(width, height, bits, xDpi);
  page.yDpi = yDpi;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = page.Row(y);
    for (int x = 0; x < width; ++x) {
      // Ink falls in diagonal bands of 4x4 blocks, plus the line x == y. At x=8, y=4 the sum is
      // 2+1=3, which is ink; at x=5, y=2 it is 1, which is not.
      const bool ink = (x / 4 + y / 4) % 3 == 0 || x == y;
      if (bits == 1) {
        // One bit per pixel, with the leftmost pixel in the high bit: pixel 10 is bit 0x20 of byte
        // 1. Ink is ORed in, so only ink pixels are set.
        if (ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else if (bits == 8) {
        // Grey: ink is 20, and the rest runs from 128 at x=0 up to 254 at the right edge (width
        // 203, x=202 gives 128+126).
        row[x] = ink ? 20 : static_cast<uint8_t>(128 + (x * 127) / width);
      } else {
        // Colour as RGB: red rises with x, green with y, and blue is 30 for ink or 200 otherwise.
        row[3 * x] = static_cast<uint8_t>((x * 255) / width);
        row[3 * x + 1] = static_cast<uint8_t>((y * 255) / height);
        row[3 * x + 2] = ink ? 30 : 200;
      }
    }
  }
  return page;
}

// Reads the whole file as raw bytes. The disk-full test compares these bytes before and after a
// failed append.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of the current page as libtiff decodes them, in PageImage's form (one bit:
// 1 = black; colour as RGB).
PageImage DecodeCurrent(pages::TiffHandle& file, const pages::TiffLayout& layout) {
  TIFF* tif = file.get();
  // Asks libtiff to convert JPEG YCbCr rows to RGB while reading, so they compare with the RGB
  // samples that were written. It has to be set before the first scanline is read.
  if (layout.compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR)
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  // Bits per pixel is bits per sample times samples, for example 8*3=24. The resolution is 0
  // because only pixels are compared.
  PageImage page = PageImage::Blank(static_cast<int>(layout.width), static_cast<int>(layout.height),
                                    layout.bitsPerSample * layout.samplesPerPixel, 0);
  for (int y = 0; y < page.height; ++y) {
    EXPECT_GE(TIFFReadScanline(tif, page.Row(y), static_cast<uint32_t>(y), 0), 0) << file.TakeError();
    // In PageImage form, 1 means black for one bit and 0 means black for grey. A one-bit page
    // stored as min-is-black and a grey page stored as min-is-white are therefore inverted byte by
    // byte.
    const bool flip = layout.bitsPerSample == 1 ? layout.photometric == PHOTOMETRIC_MINISBLACK
                                                : layout.photometric == PHOTOMETRIC_MINISWHITE;
    if (flip)
      for (size_t i = 0; i < page.BytesPerRow(); ++i) page.Row(y)[i] = static_cast<uint8_t>(~page.Row(y)[i]);
  }
  return page;
}

// The mean difference of the samples of two pages of one shape.
double MeanDifference(const PageImage& a, const PageImage& b) {
  // The mean absolute difference over every byte. It reads only a's size, so the caller checks the
  // shapes first.
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / static_cast<double>(a.pixels.size());
}

void ExpectSamePixels(const PageImage& written, const PageImage& read, bool lossy) {
  // These are ASSERTs, so a shape mismatch returns before the comparisons below can read past the
  // shorter page.
  ASSERT_EQ(read.width, written.width);
  ASSERT_EQ(read.height, written.height);
  ASSERT_EQ(read.bitsPerPixel, written.bitsPerPixel);
  // JPEG pages pass on average closeness alone: under 16 per sample for 24-bit colour, under 6 for
  // grey.
  if (lossy) {
    // Colour loses more: its chroma is halved both ways.
    EXPECT_LT(MeanDifference(written, read), written.bitsPerPixel == 24 ? 16.0 : 6.0);
  } else {
    for (int y = 0; y < read.height; ++y)
      ASSERT_TRUE(std::equal(read.Row(y), read.Row(y) + read.BytesPerRow(), written.Row(y))) << "row " << y;
  }
}

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name holds a space and a non-ASCII letter, so such paths pass through the encoders and
    // libtiff. The process id keeps parallel runs apart, and remove_all clears a leftover
    // directory of the same name.
    root = fs::temp_directory_path() / ("folvex pages é " + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Writes the page into a file through an encoder opened on it.
  template <typename Open>
  void Write(const fs::path& path, const PageImage& page, Open open) {
    // The descriptor is handed to the encoder and is not closed in this method.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    std::unique_ptr<pages::PageEncoder> encoder = open(fd);
    // Every row is given in order, top first, and Finish is called once after the last. The
    // in-memory test shows that Finish refuses a page that is short of rows.
    for (int y = 0; y < page.height; ++y) encoder->Row(page.Row(y));
    encoder->Finish();
  }

  fs::path root;
};

struct TiffCase {
  const char* name;
  int compression;
  int bits;
  double xDpi, yDpi;
};

// The page-file walk below expects the pages in this order, one page per entry.
const TiffCase kTiffCases[] = {
    {"g4 300", COMPRESSION_CCITTFAX4, 1, 300, 300},
    {"g4 204x98 fax", COMPRESSION_CCITTFAX4, 1, 204, 98},
    {"none bw", COMPRESSION_NONE, 1, 200, 200},
    {"packbits bw", COMPRESSION_PACKBITS, 1, 600, 600},
    {"deflate grey", COMPRESSION_ADOBE_DEFLATE, 8, 300, 300},
    {"lzw grey", COMPRESSION_LZW, 8, 150, 150},
    {"none grey no dpi", COMPRESSION_NONE, 8, 0, 0},
    {"jpeg grey", COMPRESSION_JPEG, 8, 200, 100},
    {"deflate colour", COMPRESSION_ADOBE_DEFLATE, 24, 200, 200},
    {"packbits colour", COMPRESSION_PACKBITS, 24, 100, 100},
    {"jpeg colour", COMPRESSION_JPEG, 24, 300, 300},
};

TEST_F(PagesTest, EveryCompressionDepthAndResolutionIsWrittenReadBackAndAppended) {
  const fs::path pageFile = root / "image.tif";
  pages::TiffAppender appender;
  std::vector<PageImage> appended;
  for (const TiffCase& c : kTiffCases) {
    SCOPED_TRACE(c.name);
    // A width of 203 is not a multiple of 8, so one-bit rows end inside a byte (26 bytes per row).
    const PageImage page = Pattern(203, 61, c.bits, c.xDpi, c.yDpi);
    const fs::path path = root / (std::string(c.name) + ".tif");
    Write(path, page, [&](int fd) { return pages::OpenTiffEncoder(fd, path, page.Shape(), c.compression); });

    pages::TiffHandle file = pages::TiffHandle::ReadFile(path);
    const pages::TiffLayout layout = pages::ReadTiffLayout(file);
    EXPECT_EQ(layout.compression, c.compression);
    // libtiff reads a large uncompressed strip as several (strip chopping).
    EXPECT_EQ(layout.OneContiguousStrip(),
              c.compression != COMPRESSION_NONE || page.height * page.BytesPerRow() < 8192);
    // A resolution of 0 in the table means none is stored. The DPI values must then read back as
    // 0.
    EXPECT_EQ(layout.dpi.Known(), c.xDpi > 0);
    EXPECT_DOUBLE_EQ(layout.dpi.XDpi(), c.xDpi);
    EXPECT_DOUBLE_EQ(layout.dpi.YDpi(), c.yDpi);
    const bool lossy = c.compression == COMPRESSION_JPEG;
    const PageImage read = DecodeCurrent(file, layout);
    ExpectSamePixels(page, read, lossy);

    // Compressed pages go to the appender as their own stored strip. Uncompressed ones take the
    // other branch, so their compression in the page file is not checked below.
    if (c.compression != COMPRESSION_NONE) {
      // The strip made whole carries over into the page file unchanged.
      appender.Append(pageFile, pages::TiffPageOf(layout, pages::ReadWholeStrip(file, layout)));
    } else {
      // Uncompressed rows are encoded for the page file, with the page's resolution.
      pages::MemoryTiffEncoder encoder(read.Shape(), layout.dpi);
      for (int y = 0; y < read.height; ++y) encoder.Row(read.Row(y));
      const std::string bytes = encoder.Finish();
      pages::TiffHandle encoded = pages::TiffHandle::ReadBytes(bytes, "memory");
      const pages::TiffLayout encodedLayout = pages::ReadTiffLayout(encoded);
      appender.Append(pageFile, pages::TiffPageOf(encodedLayout, pages::ReadWholeStrip(encoded, encodedLayout)));
    }
    appended.push_back(page);
  }

  // Appending one page per case must give exactly as many pages as the table has entries.
  ASSERT_EQ(pages::CountTiffPages(pageFile, true), static_cast<int>(std::size(kTiffCases)));
  pages::TiffHandle file = pages::TiffHandle::ReadFile(pageFile);
  for (size_t i = 0; i < appended.size(); ++i) {
    SCOPED_TRACE(kTiffCases[i].name);
    if (i > 0) {
      // ReadFile leaves the first page current; Next moves to each later one, and it must succeed
      // for every page that was appended.
      ASSERT_TRUE(file.Next());
    }
    const pages::TiffLayout layout = pages::ReadTiffLayout(file);
    const int compression = kTiffCases[i].compression;
    if (compression != COMPRESSION_NONE) {
      EXPECT_EQ(layout.compression, compression);
    }
    // The Y resolution is checked in the page file too, including the fax's 98 and the 0 of the
    // case with no resolution.
    EXPECT_DOUBLE_EQ(layout.dpi.YDpi(), kTiffCases[i].yDpi);
    ExpectSamePixels(appended[i], DecodeCurrent(file, layout), kTiffCases[i].compression == COMPRESSION_JPEG);
  }
}

TEST_F(PagesTest, PagesEncodedInMemoryAreGroup4OrDeflateAndKeepTheirResolutionUnit) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    const PageImage page = Pattern(99, 40, bits, 0, 0);
    pages::MemoryTiffEncoder encoder(page.Shape(), pages::Resolution{120, 80, RESUNIT_CENTIMETER});
    for (int y = 0; y < page.height; ++y) encoder.Row(page.Row(y));
    const std::string bytes = encoder.Finish();
    pages::TiffHandle file = pages::TiffHandle::ReadBytes(bytes, "memory");
    const pages::TiffLayout layout = pages::ReadTiffLayout(file);
    // The in-memory encoder chooses the compression itself: Group 4 for one bit, Deflate for grey
    // and colour.
    EXPECT_EQ(layout.compression, bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_ADOBE_DEFLATE);
    EXPECT_EQ(layout.dpi.unit, RESUNIT_CENTIMETER);
    // The unit stays centimetres, while XDpi converts: 120 per centimetre times 2.54 gives 304.8.
    EXPECT_DOUBLE_EQ(layout.dpi.XDpi(), 120 * 2.54);
    ExpectSamePixels(page, DecodeCurrent(file, layout), false);
  }
  // Finish after 1 of 10 rows must throw PageError rather than write a short page.
  pages::MemoryTiffEncoder short_(pages::PageShape{10, 10, 8}, {});
  short_.Row(Pattern(10, 10, 8, 0, 0).Row(0));
  EXPECT_THROW(short_.Finish(), pages::PageError);
}

TEST_F(PagesTest, BmpAndJpegFilesKeepTheirPixelsAndResolution) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    const PageImage page = Pattern(37, 23, bits, 300, 150);
    const fs::path bmp = root / "page.bmp";
    Write(bmp, page, [&](int fd) { return pages::OpenBmpEncoder(fd, page.Shape()); });
    const pages::BmpReader reader(ReadAll(bmp));
    // BMP stores whole pixels per metre, so the DPI comes back only near 300: 300/0.0254 rounds to
    // 11811, which reads as about 299.9994.
    EXPECT_NEAR(reader.Dpi().XDpi(), 300, 0.1);
    EXPECT_NEAR(reader.Dpi().YDpi(), 150, 0.1);
    PageImage read = PageImage::Blank(reader.Rows().width, reader.Rows().height, reader.Rows().bitsPerPixel, 0);
    int y = 0;
    // Each row the callback gets is copied into the next row of read, so the comparison also
    // checks that rows come top first.
    reader.Decode([&](const uint8_t* row) { std::copy(row, row + read.BytesPerRow(), read.Row(y++)); });
    ExpectSamePixels(page, read, false);

    if (bits == 1) continue;  // a JPEG file holds grey or colour
    const fs::path jpeg = root / "page.jpg";
    Write(jpeg, page, [&](int fd) { return pages::OpenJpegEncoder(fd, page.Shape()); });
    const std::string data = ReadAll(jpeg);
    pages::JpegFacts facts;
    std::string error;
    ASSERT_TRUE(pages::ReadJpegFacts(data, facts, error)) << error;
    EXPECT_TRUE(pages::JpegStreamEnds(data));
    // Half of the file must not count as a finished stream, so a JPEG cut short is told apart from
    // a whole one.
    EXPECT_FALSE(pages::JpegStreamEnds(data.substr(0, data.size() / 2)));
    EXPECT_DOUBLE_EQ(facts.dpi.XDpi(), 300);
    EXPECT_DOUBLE_EQ(facts.dpi.YDpi(), 150);
    PageImage decoded = PageImage::Blank(facts.width, facts.height, bits, 0);
    y = 0;
    ASSERT_TRUE(pages::DecodeJpeg(
        data, facts, 1, [&](const uint8_t* row) { std::copy(row, row + decoded.BytesPerRow(), decoded.Row(y++)); },
        error))
        << error;
    // A JPEG round trip is lossy and is judged by the mean-difference bounds.
    ExpectSamePixels(page, decoded, true);
  }
}

// A page that states only its X resolution has square pixels (the two readers of the
// station once disagreed: one took no resolution at all, the other X for both).
TEST_F(PagesTest, APageWithOnlyAnXResolutionHasSquarePixels) {
  const fs::path path = root / "x-only.tif";
  // Written by hand through libtiff with an X resolution and a unit but no Y resolution, since the
  // program's own encoders always write both.
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  uint8_t row[2] = {0, 0};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFWriteScanline(tif, row, 0, 0);
  TIFFClose(tif);

  pages::TiffHandle file = pages::TiffHandle::ReadFile(path);
  const pages::TiffLayout layout = pages::ReadTiffLayout(file);
  EXPECT_TRUE(layout.dpi.Known());
  EXPECT_DOUBLE_EQ(layout.dpi.XDpi(), 200);
  EXPECT_DOUBLE_EQ(layout.dpi.YDpi(), 200);
}

pages::TiffPage SmallPage(int seed) {
  // The seed widens the page (300, 301, 302 pixels), so each call gives a different 8-bit page,
  // encoded in memory at 300 dpi.
  const PageImage page = Pattern(300 + seed, 200, 8, 300, 300);
  pages::MemoryTiffEncoder encoder(page.Shape(), pages::Resolution{300, 300, RESUNIT_INCH});
  for (int y = 0; y < page.height; ++y) encoder.Row(page.Row(y));
  const std::string bytes = encoder.Finish();
  pages::TiffHandle file = pages::TiffHandle::ReadBytes(bytes, "memory");
  const pages::TiffLayout layout = pages::ReadTiffLayout(file);
  return pages::TiffPageOf(layout, pages::ReadWholeStrip(file, layout));
}

// A first page that cannot be written whole leaves no page file at all (not an empty
// one that the next save would take for a page file), and no partial file beside it; a
// later page that cannot be written leaves the file as it was.
TEST_F(PagesTest, APageFileIsWholeOrAbsentWhenTheDiskFillsUp) {
  const pages::TiffPage page = SmallPage(0);
  // The strip must be large enough that a limit of half of it cuts the write inside the page data.
  ASSERT_GT(page.strip.size(), 1000u);
  const fs::path path = root / "image-1.tif";
  try {
    // A size limit of half the strip means the first page cannot be written whole; the append must
    // fail with EFBIG as a file error.
    const FileSizeLimit limit(page.strip.size() / 2);
    pages::TiffAppender().Append(path, page);
    ADD_FAILURE() << "the first page went in beyond the limit";
  } catch (const pages::PageError& e) {
    EXPECT_EQ(e.cause(), pages::PageError::Cause::kFile);
    EXPECT_EQ(e.systemError(), EFBIG) << e.what();
  }
  EXPECT_FALSE(fs::exists(path));
  // The directory must be empty afterwards, so no temporary file may be left beside the page file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 0);

  // An empty file left by an older version of the station is taken as no page file.
  std::ofstream(path).close();
  pages::TiffAppender appender;
  appender.Append(path, page);
  const std::string before = ReadAll(path);
  try {
    // The limit allows the existing file plus half a strip, so the second page fails part way; the
    // file's bytes must then be exactly as before.
    const FileSizeLimit limit(before.size() + page.strip.size() / 2);
    appender.Append(path, SmallPage(1));
    ADD_FAILURE() << "the second page went in beyond the limit";
  } catch (const pages::PageError& e) {
    EXPECT_EQ(e.systemError(), EFBIG) << e.what();
  }
  EXPECT_EQ(ReadAll(path), before);
  // A later append with no limit must still work, and the count of 2 shows that the failed page
  // left nothing behind.
  appender.Append(path, SmallPage(2));
  EXPECT_EQ(pages::CountTiffPages(path, true), 2);
}

TEST_F(PagesTest, DamagedFilesAreContentErrorsNamingTheFile) {
  const fs::path path = root / "notes.tif";
  // The stream writes up to the zero byte inside the literal, so the file holds only the three
  // bytes "II*".
  std::ofstream(path) << "II*\0 not really a TIFF file";
  try {
    // Opening must fail as a content error whose message names the path.
    pages::TiffHandle file = pages::TiffHandle::ReadFile(path);
    ADD_FAILURE() << "a damaged file was opened";
  } catch (const pages::PageError& e) {
    EXPECT_EQ(e.cause(), pages::PageError::Cause::kContent);
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
  }
  // A 12-byte buffer that starts like a BMP is refused as well.
  EXPECT_THROW(pages::BmpReader("BM too short"), pages::PageError);
  std::ofstream(root / "text.tif") << "some notes";
  try {
    // Appending to a file that is not TIFF is a content error, and the file must be left
    // untouched.
    pages::TiffAppender().Append(root / "text.tif", SmallPage(0));
    ADD_FAILURE() << "a page went into a file that is not a TIFF file";
  } catch (const pages::PageError& e) {
    EXPECT_EQ(e.cause(), pages::PageError::Cause::kContent);
  }
  EXPECT_EQ(ReadAll(root / "text.tif"), "some notes");
}

}  // namespace
}  // namespace folvex::test
