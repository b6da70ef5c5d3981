// The imaging back end on real files: acquisition files of every kind the scanner
// library writes, read back with libtiff; the preview; appending; failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/StationError.h"
#include "jobs/imaging/PageImaging.h"
#include "scanner/library/PageFile.h"
#include "tests/jobs/ScanJobFixture.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// A page with a black left third, a red middle third (grey at one bit: black dots) and
// a white right third, 600 x 400 pixels at 200 dpi.
pages::PageImage Pattern(int bitsPerPixel) {
  pages::PageImage page = pages::PageImage::Blank(600, 400, bitsPerPixel, 200);
  for (int y = 0; y < page.height; ++y) {
    uint8_t* row = page.Row(y);
    for (int x = 0; x < 400; ++x) {
      const bool black = x < 200 || (bitsPerPixel == 1 && (x + y) % 2 == 0);
      if (bitsPerPixel == 1) {
        if (black) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else if (bitsPerPixel == 8) {
        row[x] = black ? 0 : 128;
      } else {
        row[3 * x] = black ? 0 : 220;
        row[3 * x + 1] = black ? 0 : 30;
        row[3 * x + 2] = black ? 0 : 30;
      }
    }
  }
  return page;
}

// The pattern as libtiff's RGBA reader gives it.
std::vector<uint32_t> PatternPixels(const pages::PageImage& page) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.Row(y);
    for (int x = 0; x < page.width; ++x) {
      uint32_t r, g, b;
      if (page.bitsPerPixel == 1) {
        r = g = b = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
      } else if (page.bitsPerPixel == 8) {
        r = g = b = row[x];
      } else {
        r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
      }
      pixels.push_back(0xFF000000u | (b << 16) | (g << 8) | r);  // libtiff's ABGR
    }
  }
  return pixels;
}

// The mean difference of the colour channels, 256 when the sizes differ.
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
  return sum / (3.0 * a.size());
}

class ImagingTest : public StationTest {
 protected:
  // Writes the pattern as the scanner library writes an acquisition file.
  std::string Acquisition(const std::string& name, int bitsPerPixel, int tiffCompression = 0) {
    scanner::library::PageFileOptions options;
    if (tiffCompression) {
      const int type = bitsPerPixel == 1 ? TWPT_BW : bitsPerPixel == 8 ? TWPT_GRAY : TWPT_RGB;
      EXPECT_TRUE(options.tiff.Set(type, tiffCompression));
    }
    const std::string path = (root / name).string();
    scanner::library::WritePageFile(path, Pattern(bitsPerPixel), options);
    return path;
  }
  std::string Out(const std::string& name = "image.tif") const { return (root / name).string(); }
  void SaveAsStationDoes(const std::string& path) {
    if (imaging.BitsPerPixel() == 1)
      imaging.Save(path, kFormatTiffG4, 1);
    else
      imaging.Save(path, kFormatTiffMultiPage, 8);
  }
};

struct FileCase {
  const char* name;
  int bitsPerPixel;
  int tiffCompression;  // for .tif acquisition files; 0 the library's default
  uint16_t pageCompression;
  uint16_t samples;
  bool dataAsIs;     // the page's strip is the acquisition's compressed data
  double tolerance;  // mean difference from the pattern; 0: the very pixels
};

TEST_F(ImagingTest, EveryKindOfAcquisitionFileBecomesPagesOfItsOwnKind) {
  const FileCase cases[] = {
      {"bw-g4.tif", 1, kTiffGroup4, COMPRESSION_CCITTFAX4, 1, true, 0},
      {"bw-none.tif", 1, kTiffNone, COMPRESSION_CCITTFAX4, 1, false, 0},
      {"bw.bmp", 1, 0, COMPRESSION_CCITTFAX4, 1, false, 0},
      {"grey-deflate.tif", 8, kTiffDeflate, COMPRESSION_ADOBE_DEFLATE, 1, true, 0},
      {"grey-lzw.tif", 8, kTiffLzw, COMPRESSION_LZW, 1, true, 0},
      {"grey.bmp", 8, 0, COMPRESSION_ADOBE_DEFLATE, 1, false, 0},
      {"grey.jpg", 8, 0, COMPRESSION_JPEG, 1, true, 3},
      {"color-jpeg.tif", 24, kTiffJpeg, COMPRESSION_JPEG, 3, true, 3},
      {"color-none.tif", 24, kTiffNone, COMPRESSION_ADOBE_DEFLATE, 3, false, 0},
      {"color.bmp", 24, 0, COMPRESSION_ADOBE_DEFLATE, 3, false, 0},
      {"color.jpg", 24, 0, COMPRESSION_JPEG, 3, true, 3},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string acquisition = Acquisition(c.name, c.bitsPerPixel, c.tiffCompression);
    const std::string out = Out(std::string(c.name) + ".out.tif");
    imaging.Load(acquisition);
    EXPECT_EQ(imaging.BitsPerPixel(), c.bitsPerPixel);
    SaveAsStationDoes(out);
    SaveAsStationDoes(out);
    ASSERT_EQ(TiffPageCount(out), 2);
    EXPECT_EQ(StderrOf([&] { PagePixels(out, 1); }), "") << "libtiff finds fault with the page";
    for (int page = 0; page < 2; ++page) {
      const TiffFacts facts = PageFacts(out, page);
      EXPECT_EQ(facts.compression, c.pageCompression);
      EXPECT_EQ(facts.samplesPerPixel, c.samples);
      EXPECT_EQ(facts.bitsPerSample, c.bitsPerPixel == 1 ? 1 : 8);
      EXPECT_EQ(facts.strips, 1u);
      EXPECT_EQ(facts.width, 600u);
      EXPECT_FLOAT_EQ(facts.xDpi, 200);
      const std::vector<uint32_t> pixels = PagePixels(out, page);
      const std::vector<uint32_t> expected = PatternPixels(Pattern(c.bitsPerPixel));
      if (c.tolerance == 0)
        EXPECT_TRUE(pixels == expected);
      else
        EXPECT_LE(MeanDifference(pixels, expected), c.tolerance);
    }
    if (c.dataAsIs) {
      const std::string own =
          fs::path(c.name).extension() == ".jpg" ? ReadFile(acquisition) : PageStrip(acquisition, 0);
      EXPECT_TRUE(PageStrip(out, 0) == own) << "the compressed data was not carried over as it is";
    }
    if (c.bitsPerPixel == 24) {  // colour stays colour: the middle third is red
      const uint32_t red = PagePixels(out, 1)[200 * 600 + 300];
      EXPECT_GT(int(red & 0xFF), int((red >> 8) & 0xFF) + 100) << std::hex << red;
    }
  }
}

TEST_F(ImagingTest, ThePreviewFitsTheAreaAndShowsThePage) {
  for (const auto& [name, bits] : {std::pair{"bw.tif", 1}, {"grey.tif", 8}, {"color.tif", 24}, {"color.jpg", 24}}) {
    SCOPED_TRACE(name);
    imaging.Load(Acquisition(name, bits, bits == 24 && fs::path(name).extension() == ".tif" ? kTiffJpeg : 0));
    const auto preview = imaging.Preview(300, 300);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 300);  // 600 x 400 fits as 300 x 200
    EXPECT_EQ(preview->height, 200);
    ASSERT_EQ(preview->pixels.size(), 300u * 200u);
    const auto at = [&](int x, int y) { return preview->pixels[y * 300 + x]; };
    EXPECT_LT(at(50, 100) & 0xFF, 40u);                                            // black third
    for (int shift : {0, 8, 16}) EXPECT_GE((at(250, 100) >> shift) & 0xFF, 245u);  // white third
    if (bits == 24) {
      EXPECT_GT((at(150, 100) >> 16) & 0xFF, 180u);  // red third
    }
    if (bits == 1) {
      EXPECT_NEAR(int(at(150, 100) & 0xFF), 128, 8);  // black dots on white: half grey
    }
    EXPECT_EQ(imaging.Preview(300, 300), preview);  // made once for the page
  }
  imaging.Load(Acquisition("small.tif", 1));
  EXPECT_EQ(imaging.Preview(5000, 5000)->width, 600);  // never enlarged
}

TEST_F(ImagingTest, AppendingLeavesThePagesAlreadyInTheFileAsTheyWere) {
  imaging.Load(Acquisition("bw.tif", 1));
  const std::string out = Out();
  SaveAsStationDoes(out);
  SaveAsStationDoes(out);
  const std::string before = ReadFile(out);
  // Another back end appends in between: the chain's end is found again.
  PageImaging other;
  other.Load(Acquisition("color.tif", 24, kTiffJpeg));
  other.Save(out, kFormatTiffMultiPage, 8);
  SaveAsStationDoes(out);
  const std::string after = ReadFile(out);
  ASSERT_GT(after.size(), before.size());
  size_t changed = 0, first = before.size();
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) ++changed, first = std::min(first, i);
  EXPECT_LE(changed, 4u) << "only the link to the new page may change";
  ASSERT_EQ(TiffPageCount(out), 4);
  EXPECT_EQ(PageFacts(out, 2).samplesPerPixel, 3);
  EXPECT_EQ(PageFacts(out, 3).compression, COMPRESSION_CCITTFAX4);
}

TEST_F(ImagingTest, FailuresCarryTheCodeOfTheirHandling) {
  const std::string good = Acquisition("good.tif", 1);
  const std::string g4 = ReadFile(good);
  const std::string jpeg = ReadFile(Acquisition("good.jpg", 24));
  const struct {
    const char* name;
    std::string content;
    int32_t code;
  } files[] = {
      {"empty.tif", "", kImagingPageDropped},
      {"text.tif", "hello, this is not a page", kImagingFileUnreadable},
      {"cut.tif", g4.substr(0, g4.size() / 2), kImagingFileUnreadable},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), kImagingFileUnreadable},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = WriteFile(root / f.name, f.content);
    EXPECT_EQ(ErrorNumberOf([&] {
                imaging.Load(path);
                imaging.Preview(100, 100);
                SaveAsStationDoes(Out("never.tif"));
              }),
              f.code);
  }
  EXPECT_EQ(ErrorNumberOf([&] { imaging.Load(Out("missing.tif")); }), kImagingPageDropped);
  EXPECT_FALSE(fs::exists(Out("never.tif")));

  imaging.Load(good);
  // A job folder that vanished, a page file that is not a TIFF file.
  EXPECT_EQ(ErrorNumberOf([&] { SaveAsStationDoes(Out("gone/image.tif")); }), kImagingFileBusy);
  const std::string notTiff = WriteFile(root / "notes.tif", "some notes");
  EXPECT_EQ(ErrorNumberOf([&] { SaveAsStationDoes(notTiff); }), kImagingFileBusy);
  EXPECT_EQ(ReadFile(notTiff), "some notes");
  // Calls out of order are not the imaging codes: they end the program.
  PageImaging empty;
  EXPECT_EQ(ErrorNumberOf([&] { empty.Save(Out(), kFormatTiffG4, 1); }), base::kErrInternal);
  EXPECT_EQ(ErrorNumberOf([&] { imaging.Save(Out(), kFormatTiffOwnDepth + 100, 1); }), base::kErrInternal);
}

TEST_F(ImagingTest, AFullDiskLeavesThePageFileAsItWas) {
  imaging.Load(Acquisition("color.tif", 24, kTiffJpeg));
  const std::string out = Out();
  SaveAsStationDoes(out);
  const std::string before = ReadFile(out);

  // A file size limit: writes beyond it fail (the signal it raises is ignored here, as a
  // full disk raises none).
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = before.size() + 1000;  // room for part of the next page only
  setrlimit(RLIMIT_FSIZE, &limit);
  const int32_t code = ErrorNumberOf([&] { SaveAsStationDoes(out); });
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(code, kImagingFileBusy);
  EXPECT_EQ(ReadFile(out), before);
  SaveAsStationDoes(out);  // the retry of page processing then succeeds
  EXPECT_EQ(TiffPageCount(out), 2);
}

}  // namespace
}  // namespace folvex::test
