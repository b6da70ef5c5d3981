// JPEG strips of TIFF pages written by libtiff, joined into one stream: the joined
// stream holds every sample of the strips and decodes to the rows libtiff decodes from
// the page, and strips that are not pieces of one stream are refused with a reason.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "pages/JpegDecoder.h"
#include "pages/JpegStrips.h"
#include "pages/TiffHandle.h"
#include "pages/TiffLayout.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

struct StripCase {
  const char* name;
  int samples;      // 1 grey, 3 colour
  int photometric;  // of the TIFF page
  int sampling;     // YCbCr subsampling both ways (1 or 2)
  int tablesMode;   // libtiff's JPEGTABLESMODE: 0 tables in every strip, 3 shared
  unsigned width, height, rowsPerStrip;
  const char* refusal = nullptr;  // why the strips cannot be joined; null when they can
};

void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }

const StripCase kCases[] = {
    {"Colour420SharedTables", 3, PHOTOMETRIC_YCBCR, 2, 3, 333, 421, 64},
    {"Colour420", 3, PHOTOMETRIC_YCBCR, 2, 3, 1000, 600, 192},
    // libtiff then gives each strip Huffman tables of its own, made for its data.
    {"TablesInEveryStrip", 3, PHOTOMETRIC_YCBCR, 2, 0, 333, 421, 192, "the strips' tables or frames differ"},
    {"Colour444", 3, PHOTOMETRIC_YCBCR, 1, 3, 200, 100, 16},
    {"Rgb", 3, PHOTOMETRIC_RGB, 1, 3, 250, 130, 32},
    {"Grey", 1, PHOTOMETRIC_MINISBLACK, 1, 3, 301, 217, 8},
};

// A page as libtiff writes it: soft colour gradients crossed by thin dark lines, so that
// the strip edges carry detail.
void WriteJpegTiff(const fs::path& path, const StripCase& c) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, c.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, c.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
  TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 80);
  TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, c.tablesMode);
  if (c.photometric == PHOTOMETRIC_YCBCR) {
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, c.sampling, c.sampling);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  std::vector<uint8_t> row(size_t{c.width} * c.samples);
  for (unsigned y = 0; y < c.height; ++y) {
    for (unsigned x = 0; x < c.width; ++x)
      for (int s = 0; s < c.samples; ++s) {
        const bool line = (x + 2 * y) % 37 < 2 || y % 29 == 0;
        row[x * c.samples + s] = line ? 10 : static_cast<uint8_t>((x * (s + 1) * 3 + y * (3 - s) * 2) % 256);
      }
    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
  }
  TIFFClose(tif);
}

// The page's rows as libtiff decodes them (RGB for colour), one after the other.
std::string LibtiffRows(const fs::path& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  uint16_t photometric = 0;
  uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  std::string rows, row(static_cast<size_t>(TIFFScanlineSize(tif)), '\0');
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) ADD_FAILURE() << "libtiff cannot decode row " << y;
    rows += row;
  }
  TIFFClose(tif);
  return rows;
}

// The stream's rows decoded by libjpeg, RGB for colour. Without smoothing, each row of
// chroma blocks is widened on its own: the rows show the stored samples alone.
std::string DecodedRows(const std::string& stream, bool smooth) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
  jpeg_read_header(&info, TRUE);
  info.do_fancy_upsampling = smooth;
  if (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::string rows, row(size_t{info.output_width} * info.output_components, '\0');
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_read_scanlines(&info, &line, 1);
    rows += row;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rows;
}

class JpegStripsTest : public ::testing::TestWithParam<StripCase> {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() / ("folvex strips " + std::to_string(getpid()) + ".tif");
    WriteJpegTiff(path, GetParam());
    pages::TiffHandle file = pages::TiffHandle::ReadFile(path.string());
    layout = pages::ReadTiffLayout(file);
    strips = pages::ReadRawStrips(file, layout);
  }
  void TearDown() override { fs::remove(path); }

  pages::JpegStripPage Page() const { return {layout.width, layout.height, layout.rowsPerStrip, layout.jpegTables}; }

  fs::path path;
  pages::TiffLayout layout;
  std::vector<std::string> strips;
};

TEST_P(JpegStripsTest, TheJoinedStreamHoldsTheStripsAndDecodesToThePage) {
  const StripCase& c = GetParam();
  ASSERT_GT(strips.size(), 1u);
  std::string why;
  const std::string joined = pages::JoinJpegStrips(Page(), strips, why);
  if (c.refusal) {
    EXPECT_TRUE(joined.empty());
    EXPECT_EQ(why, c.refusal);
    return;
  }
  ASSERT_FALSE(joined.empty()) << why;
  pages::JpegFacts facts;
  ASSERT_TRUE(pages::ReadJpegFacts(joined, facts, why)) << why;
  EXPECT_EQ(facts.width, int(layout.width));
  EXPECT_EQ(facts.height, int(layout.height));
  // Nothing is decoded or coded again: no larger than the strips and one set of tables.
  size_t stored = layout.jpegTables.size();
  for (const std::string& strip : strips) stored += strip.size();
  EXPECT_LE(joined.size(), stored);

  // Every stored sample is carried: without smoothing, the joined stream gives the rows
  // of the strips decoded one by one.
  std::string stripRows;
  for (const std::string& strip : strips)
    stripRows += DecodedRows(pages::WithJpegTables(layout.jpegTables, strip), false);
  EXPECT_TRUE(DecodedRows(joined, false) == stripRows);

  // With smoothing, as readers decode: libtiff's rows. Where chroma is halved from top to
  // bottom, a reader smooths the chroma of the two rows at each strip edge with the
  // neighbouring strip's, which libtiff, decoding each strip alone, cannot.
  const std::string expected = LibtiffRows(path), rows = DecodedRows(joined, true);
  ASSERT_EQ(rows.size(), expected.size());
  const size_t rowBytes = expected.size() / layout.height;
  for (unsigned y = 0; y < layout.height; ++y) {
    const bool edge = (y + 1) % c.rowsPerStrip == 0 || (y > 0 && y % c.rowsPerStrip == 0);
    if (c.sampling > 1 && edge) continue;
    ASSERT_EQ(rows.compare(y * rowBytes, rowBytes, expected, y * rowBytes, rowBytes), 0) << "row " << y;
  }
}

// What makes strips other than pieces of one stream, done to the strips of a real page.
struct Damage {
  const char* name;
  std::function<void(pages::JpegStripPage&, std::vector<std::string>&)> apply;
  const char* why;
};

size_t Find(const std::string& data, const std::string& marker) { return data.find(marker); }

const Damage kDamages[] = {
    {"LastStripCutShort", [](auto&, auto& s) { s.back().resize(s.back().size() - 3); },
     "a strip does not end with its end marker"},
    {"RestartMarkerInsideData", [](auto&, auto& s) { s[1].insert(s[1].size() - 10, "\xFF\xD3"); },
     "a strip holds markers inside its coded data"},
    {"StripWithRestartInterval", [](auto&, auto& s) { s[1].insert(2, std::string("\xFF\xDD\x00\x04\x00\x08", 6)); },
     "a strip has restart markers of its own"},
    {"FrameOfAnotherWidth", [](auto&, auto& s) { s[1][Find(s[1], "\xFF\xC0") + 8] ^= 1; },
     "a strip's frame is not the size of its rows"},
    {"ScanHeaderDiffers", [](auto&, auto& s) { s[1][Find(s[1], "\xFF\xDA") + 6] ^= 0x11; },
     "the strips' tables or frames differ"},
    {"ProgressiveFrame", [](auto&, auto& s) { s[0][Find(s[0], "\xFF\xC0") + 1] = '\xC2'; },
     "a strip is not sequential Huffman coding at 8 bits"},
    {"AStripMissing", [](auto&, auto& s) { s.pop_back(); }, "the strips do not cover the page"},
    {"RowsPerStripMisstated", [](auto& p, auto&) { p.rowsPerStrip *= 2; }, "the strips do not cover the page"},
};

TEST_P(JpegStripsTest, StripsThatAreNotOneStreamAreRefusedWithTheReason) {
  if (GetParam().refusal) return;
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    pages::JpegStripPage page = Page();
    std::vector<std::string> damaged = strips;
    damage.apply(page, damaged);
    std::string why;
    EXPECT_TRUE(pages::JoinJpegStrips(page, damaged, why).empty());
    EXPECT_EQ(why, damage.why);
  }
}

// Where a strip's coded data starts: after its scan header.
size_t CodedDataStart(const std::string& strip) {
  const size_t scan = Find(strip, "\xFF\xDA");
  return scan + 2 + (static_cast<uint8_t>(strip[scan + 2]) << 8 | static_cast<uint8_t>(strip[scan + 3]));
}

// The coded data is searched for markers many bytes at a time: a marker is found at
// every position, at the edges of those blocks too, and fill bytes before the end
// marker are not carried into the joined stream.
TEST_P(JpegStripsTest, AMarkerIsFoundAnywhereInTheCodedDataAndFillBytesAreDropped) {
  if (GetParam().refusal) return;
  std::string why;
  const std::string clean = pages::JoinJpegStrips(Page(), strips, why);
  ASSERT_FALSE(clean.empty()) << why;
  for (size_t offset = 0; offset < 40; ++offset) {
    SCOPED_TRACE("marker at byte " + std::to_string(offset) + " of the coded data");
    std::vector<std::string> damaged = strips;
    damaged[1].insert(CodedDataStart(damaged[1]) + offset, "\xFF\xD5");
    EXPECT_TRUE(pages::JoinJpegStrips(Page(), damaged, why).empty());
    EXPECT_EQ(why, "a strip holds markers inside its coded data");
  }
  std::vector<std::string> filled = strips;
  for (std::string& strip : filled) strip.insert(strip.size() - 2, "\xFF\xFF\xFF");
  EXPECT_EQ(pages::JoinJpegStrips(Page(), filled, why), clean) << why;
}

INSTANTIATE_TEST_SUITE_P(Pages, JpegStripsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::test
