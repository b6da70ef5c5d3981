// The virtual scanner driven through the scanner library's operations, as the station
// drives it: source list and default, states, capabilities, refusals, runs, dialog.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/scanner/ScannerTestSupport.h"

namespace folvex::test {
namespace {

// The name the virtual scanner is listed under when its section has no Name= line.
constexpr const char* kVirtual = "Folvex Virtual Scanner";

// Each test gets a fresh library on the fixture's desktop. Tests that need several configurations
// build a new library for each one after calling Configure.
class VirtualScannerTest : public ScannerTest {
 protected:
  // Lists the virtual scanner alone, as the default source unless told otherwise, with
  // these [VirtualScanner] lines.
  void Configure(const std::string& virtualLines = "", bool isDefault = true) {
    // SaneDevices=0 keeps SANE devices out of the list, so the virtual scanner is the only source.
    // virtualLines is appended as is, so callers pass whole lines ending in newlines.
    WriteScannersIni(std::string("[Scanners]\nSaneDevices=0\nVirtualScanner=1\n") +
                     (isDefault ? std::string("DefaultSource=") + kVirtual + "\n" : "") + "[VirtualScanner]\n" +
                     virtualLines);
  }

  // An ASSERT inside a helper returns from the helper only; the test goes on after a recorded
  // failure.
  void OpenForRun() { ASSERT_TRUE(OpenForQuickRuns(library)); }
  // The member hides the free function, hence the qualified call; the numbered files go into the
  // test's folder.
  std::vector<std::string> AcquireRun(const std::string& stem) { return test::AcquireRun(library, OutputPath(stem)); }

  std::string IniPath() const { return (home / ".config/FolvexScan/Scanners.ini").string(); }

  scanner::library::TwainScannerLibrary library{desktop};
};

// State 1 before anything is loaded, 3 once IsAvailable has loaded the manager. The source list
// ends with an empty name. With no default chosen, opening the default fails.
TEST_F(VirtualScannerTest, SourceListAndTheChooserWritingTheDefault) {
  Configure("", false);
  EXPECT_EQ(library.TWAIN_State(), 1);
  EXPECT_EQ(library.TWAIN_IsAvailable(), 1);
  EXPECT_EQ(library.TWAIN_State(), 3);
  ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), kVirtual);
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 0);

  // Answers for three chooser calls in turn: cancel, pick the virtual scanner, cancel. Only the
  // pick changes the default and writes it to Scanners.ini.
  desktop.sourceAnswers = {std::nullopt, kVirtual, std::nullopt};
  EXPECT_EQ(library.TWAIN_SelectImageSource(0), 0);
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_SelectImageSource(0), 1);
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), kVirtual);
  EXPECT_NE(ReadFile(IniPath()).find(std::string("DefaultSource=") + kVirtual), std::string::npos);
  EXPECT_EQ(library.TWAIN_SelectImageSource(0), 0);  // cancelled: the default stays
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), kVirtual);
  EXPECT_EQ(desktop.sourceLists.back(), std::vector<std::string>{kVirtual});
}

// Name= renames the source, so a DefaultSource naming the old name matches nothing and counts as
// no default.
TEST_F(VirtualScannerTest, ADefaultNoLongerListedCountsAsNoneChosen) {
  Configure("Name=Desk Scanner\n");
  ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), "Desk Scanner");
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 0);

  // With the virtual scanner switched off the list is empty, and the DefaultSource line is ignored
  // as well.
  WriteScannersIni("[Scanners]\nSaneDevices=0\nVirtualScanner=0\nDefaultSource=Folvex Virtual Scanner\n");
  ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), "");
}

// ConfigHome sets XDG_CONFIG_HOME for its scope and unsets it on exit. The inner block ends the
// absolute setting before the relative one starts.
TEST_F(VirtualScannerTest, ScannersIniLivesInTheXdgConfigFolder) {
  struct ConfigHome {
    explicit ConfigHome(const std::string& folder) { setenv("XDG_CONFIG_HOME", folder.c_str(), 1); }
    ~ConfigHome() { unsetenv("XDG_CONFIG_HOME"); }
  };
  // Writes the copy in ~/.config, the one read whenever XDG_CONFIG_HOME is unset or not absolute.
  Configure("Name=Home Scanner\n");  // ~/.config
  WriteFile(root / "xdg/FolvexScan/Scanners.ini",
            "[Scanners]\nSaneDevices=0\nVirtualScanner=1\n[VirtualScanner]\nName=Xdg Scanner\n");
  {
    const ConfigHome absolute((root / "xdg").string());
    ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
    EXPECT_EQ(library.TWAIN_NextSourceNameVB(), "Xdg Scanner");
  }
  const ConfigHome relative("xdg");  // not absolute: ignored
  ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), "Home Scanner");
}

// With two sheets, the first page leaves state 6 with IsDone 0 because a sheet still waits, and
// the second ends the run at state 4. Closing gives 3 and unloading gives 1. Opening the default
// from state 1 goes straight to 4.
TEST_F(VirtualScannerTest, StatesFollowTheSourceAndTheRun) {
  Configure("FeederPages=2\n");
  OpenForRun();
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_EQ(library.TWAIN_SourceNameVB(), kVirtual);
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);

  std::vector<int> statesWhileScanning;
  // The library calls DoEvents while acquiring, so the states seen here are those during the
  // transfer.
  desktop.onDoEvents = [&] { statesWhileScanning.push_back(library.TWAIN_State()); };
  ASSERT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("1.tif")), 0);
  EXPECT_EQ(library.TWAIN_State(), 6);  // the next sheet is waiting
  EXPECT_EQ(library.TWAIN_IsDone(), 0);
  ASSERT_FALSE(statesWhileScanning.empty());
  for (int state : statesWhileScanning) EXPECT_TRUE(state == 6 || state == 7) << state;

  ASSERT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("2.tif")), 0);
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);

  EXPECT_EQ(library.TWAIN_CloseSource(), 1);
  EXPECT_EQ(library.TWAIN_State(), 3);
  EXPECT_EQ(library.TWAIN_SourceNameVB(), "");
  EXPECT_EQ(library.TWAIN_UnloadSourceManager(), 1);
  EXPECT_EQ(library.TWAIN_State(), 1);
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  library.TWAIN_Shutdown();
  EXPECT_EQ(library.TWAIN_State(), 1);
}

// An empty value list means the capability must be unavailable, with a current value of 0.
struct ContainerCase {
  int cap;
  std::vector<double> values;
  double current;
};

// CONTAINER_IntValue is checked on the first listed value, truncated to int, and ContainsValue on
// the last.
void ExpectContainers(scanner::library::TwainScannerLibrary& library, const std::vector<ContainerCase>& cases) {
  for (const ContainerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "capability " << c.cap);
    const CapContainer container = library.TWAIN_Get(c.cap);
    EXPECT_EQ(library.TWAIN_IsCapAvailable(c.cap), c.values.empty() ? 0 : 1);
    EXPECT_EQ(container.valid, !c.values.empty());
    EXPECT_EQ(container.values, c.values);
    EXPECT_EQ(CONTAINER_CurrentValue(container), c.current);
    if (!c.values.empty()) {
      EXPECT_EQ(CONTAINER_IntValue(container, 0), static_cast<int>(c.values[0]));
      EXPECT_NE(CONTAINER_ContainsValue(container, c.values.back()), 0);
    }
  }
}

// The defaults are resolutions from 100 to 600 in steps of 50 with 300 current, and a size list
// that skips 8. A save format missing from the list (7) is refused and leaves the current one
// unchanged.
TEST_F(VirtualScannerTest, CapabilityContainers) {
  Configure();
  EXPECT_EQ(library.TWAIN_IsCapAvailable(ICAP_PIXELTYPE), 0);  // no source open yet
  EXPECT_FALSE(library.TWAIN_Get(ICAP_XRESOLUTION).valid);
  ASSERT_EQ(library.TWAIN_OpenDefaultSource(), 1);
  ExpectContainers(library, {
                                {ICAP_PIXELTYPE, {0, 1, 2}, 0},
                                {ICAP_XRESOLUTION, {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}, 300},
                                {ICAP_SUPPORTEDSIZES, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}, 3},
                                {ICAP_IMAGEFILEFORMAT, {0, 2, 4}, 0},
                            });
  EXPECT_EQ(library.TWAIN_SetSaveFormat(TWFF_BMP), 1);
  EXPECT_EQ(library.TWAIN_SetSaveFormat(7), 0);
  EXPECT_EQ(CONTAINER_CurrentValue(library.TWAIN_Get(ICAP_IMAGEFILEFORMAT)), TWFF_BMP);

  // Configured lists keep their given order: sizes 3,1 stay 3,1 rather than sorted.
  Configure("PixelTypes=1,2\nResolutions=200,300\nPaperSizes=3,1\n");
  scanner::library::TwainScannerLibrary narrow{desktop};
  ASSERT_EQ(narrow.TWAIN_OpenDefaultSource(), 1);
  ExpectContainers(
      narrow, {{ICAP_PIXELTYPE, {1, 2}, 1}, {ICAP_XRESOLUTION, {200, 300}, 300}, {ICAP_SUPPORTEDSIZES, {3, 1}, 3}});

  // A value of 0 empties the list, so the capability reads as unavailable.
  Configure("Resolutions=0\nPaperSizes=0\n");
  scanner::library::TwainScannerLibrary without{desktop};
  ASSERT_EQ(without.TWAIN_OpenDefaultSource(), 1);
  ExpectContainers(without, {{ICAP_XRESOLUTION, {}, 0}, {ICAP_SUPPORTEDSIZES, {}, 0}});
}

// All parts exist by default. Feeder=0 takes duplex away with it. Flatbed=0 leaves the feeder
// selected from the open. Each select call returns 1 only when that part exists.
TEST_F(VirtualScannerTest, FeederFlatbedAndDuplexAsConfigured) {
  const struct {
    const char* lines;
    int feeder, flatbed, duplex, feederSelected;
  } cases[] = {
      {"", 1, 1, 1, 0},
      {"Feeder=0\n", 0, 1, 0, 0},
      {"Flatbed=0\n", 1, 0, 1, 1},
      {"Duplex=0\n", 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Configure(c.lines);
    scanner::library::TwainScannerLibrary scanner{desktop};
    ASSERT_EQ(scanner.TWAIN_OpenDefaultSource(), 1);
    EXPECT_EQ(scanner.TWAIN_HasFeeder(), c.feeder);
    EXPECT_EQ(scanner.TWAIN_ProbablyHasFlatbed(), c.flatbed);
    EXPECT_EQ(scanner.TWAIN_GetDuplexSupport(), c.duplex);
    EXPECT_EQ(scanner.TWAIN_IsFeederSelected(), c.feederSelected);
    EXPECT_EQ(scanner.TWAIN_IsFeederLoaded(), c.feeder);
    EXPECT_EQ(scanner.TWAIN_SelectFeeder(1), c.feeder);
    EXPECT_EQ(scanner.TWAIN_SelectFeeder(0), c.flatbed);
    EXPECT_EQ(scanner.TWAIN_EnableDuplex(1), c.duplex);
    EXPECT_EQ(scanner.TWAIN_IsDuplexEnabled(), c.duplex);
  }
}

// Each switch refuses only its own setting. A refused resolution still appears in the capability
// list and leaves 300 current. A refused duplex is still reported as supported. Refuse24Bit still
// accepts RGB and 8 bits, leaving the pixel type RGB.
TEST_F(VirtualScannerTest, EachRefusalSwitchRefusesItsSettingAlone) {
  const struct {
    const char* lines;
    std::function<void(scanner::library::TwainScannerLibrary&)> check;
  } cases[] = {
      {"",
       [](scanner::library::TwainScannerLibrary& s) {
         EXPECT_EQ(s.TWAIN_HasControllableUI(), 1);
         EXPECT_EQ(s.TWAIN_SetResolution(400), 1);
         EXPECT_EQ(s.TWAIN_SetPaperSize(TWSS_USLEGAL), 1);
         EXPECT_EQ(s.TWAIN_EnableDuplex(1), 1);
         EXPECT_EQ(s.TWAIN_SetPixelType(TWPT_RGB), 1);
         EXPECT_EQ(s.TWAIN_SetBitDepth(24), 1);
         EXPECT_EQ(s.TWAIN_SetBitDepth(1), 0);  // not a colour depth
       }},
      {"RefuseResolutions=400,600\n",
       [](scanner::library::TwainScannerLibrary& s) {
         EXPECT_EQ(s.TWAIN_SetResolution(400), 0);
         EXPECT_EQ(s.TWAIN_SetCurrentResolution(600), 0);
         EXPECT_EQ(s.TWAIN_GetCurrentResolution(), 300);
         EXPECT_NE(CONTAINER_ContainsValue(s.TWAIN_Get(ICAP_XRESOLUTION), 400), 0);  // listed all the same
         EXPECT_EQ(s.TWAIN_SetResolution(350), 1);
         EXPECT_EQ(s.TWAIN_GetCurrentResolution(), 350);
       }},
      {"RefusePaperSizes=4\n",
       [](scanner::library::TwainScannerLibrary& s) {
         EXPECT_EQ(s.TWAIN_SetPaperSize(TWSS_USLEGAL), 0);
         EXPECT_EQ(CONTAINER_CurrentValue(s.TWAIN_Get(ICAP_SUPPORTEDSIZES)), TWSS_USLETTER);
         EXPECT_EQ(s.TWAIN_SetPaperSize(TWSS_A4), 1);
       }},
      {"RefuseDuplex=1\n",
       [](scanner::library::TwainScannerLibrary& s) {
         EXPECT_EQ(s.TWAIN_GetDuplexSupport(), 1);
         EXPECT_EQ(s.TWAIN_EnableDuplex(1), 0);
         EXPECT_EQ(s.TWAIN_IsDuplexEnabled(), 0);
       }},
      {"Refuse24Bit=1\n",
       [](scanner::library::TwainScannerLibrary& s) {
         EXPECT_EQ(s.TWAIN_SetPixelType(TWPT_RGB), 1);
         EXPECT_EQ(s.TWAIN_SetBitDepth(24), 0);
         EXPECT_EQ(s.TWAIN_SetBitDepth(8), 1);
         EXPECT_EQ(s.TWAIN_GetPixelType(), TWPT_RGB);
       }},
      {"ControllableUI=0\n",
       [](scanner::library::TwainScannerLibrary& s) { EXPECT_EQ(s.TWAIN_HasControllableUI(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Configure(c.lines);
    scanner::library::TwainScannerLibrary scanner{desktop};
    ASSERT_EQ(scanner.TWAIN_OpenDefaultSource(), 1);
    c.check(scanner);
  }
}

// The refused open leaves the manager loaded at state 3, and acquiring with no source returns -1.
TEST_F(VirtualScannerTest, ARefusedOpenLeavesTheManagerOpenAndIsLogged) {
  StartLog();
  Configure("RefuseOpen=1\n");
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 0);
  EXPECT_EQ(library.TWAIN_State(), 3);
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  EXPECT_NE(LogText().find("could not be opened"), std::string::npos);
}

// OpenForRun turned stop-on-empty on, so the empty feeder ends the run quietly: -1, done, state 4,
// no file and no message.
TEST_F(VirtualScannerTest, AnEmptyFeederGivesNoPage) {
  Configure("EmptyFeeder=1\n");
  OpenForRun();
  EXPECT_EQ(library.TWAIN_IsFeederLoaded(), 0);
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_FALSE(std::filesystem::exists(OutputPath("page.tif")));
  EXPECT_TRUE(desktop.messages.empty());

  // Without stop-on-empty the user is told; the flatbed still scans.
  library.TWAIN_SetStopOnEmpty(0);
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, base::kAppTitle);
  ASSERT_EQ(library.TWAIN_SelectFeeder(0), 1);
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), 0);
}

// Three pages is the default feeder load. A6 (105 x 148 mm) at 100 dpi rounds to 413 x 583 pixels
// (105 / 25.4 x 100 = 413.4, 148 / 25.4 x 100 = 582.7). The default black-and-white pixel type is
// stored as 1-bit Group 4.
TEST_F(VirtualScannerTest, AThreePageFeederBatchThenTheSameAgain) {
  Configure();
  OpenForRun();
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);
  const std::vector<std::string> first = AcquireRun("first");
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  for (const std::string& page : first) {
    const TiffFacts facts = ReadTiffFacts(page);
    EXPECT_EQ(facts.width, 413u);  // A6 at 100 dpi
    EXPECT_EQ(facts.height, 583u);
    EXPECT_EQ(facts.bitsPerSample, 1);
    EXPECT_EQ(facts.compression, COMPRESSION_CCITTFAX4);
    EXPECT_FLOAT_EQ(facts.xDpi, 100);
  }
  EXPECT_NE(ReadTiffPixels(first[0]), ReadTiffPixels(first[1]));
  EXPECT_NE(ReadTiffPixels(first[1]), ReadTiffPixels(first[2]));

  // Each run starts with a full feeder and renders the same pages.
  EXPECT_EQ(library.TWAIN_IsFeederLoaded(), 1);
  const std::vector<std::string> second = AcquireRun("second");
  ASSERT_EQ(second.size(), 3u);
  // Byte-identical files: rendering depends only on the page's position in the run.
  EXPECT_EQ(ReadFile(second[0]), ReadFile(first[0]));
}

// Page files are taken in name order (a.TIF before b.tif, upper-case extension included) at their
// own size and resolution. They are converted to the pixel type asked for, here 1 bit.
TEST_F(VirtualScannerTest, GivenPageImagesAreFedInNameOrderAtTheirOwnSize) {
  const std::filesystem::path folder = home / "given pages";
  std::filesystem::create_directories(folder);
  // Two pages of different sizes, black on the left half, and a file that is no page.
  const auto write = [&](const std::string& name, uint32_t width, uint32_t height) {
    TIFF* tif = TIFFOpen((folder / name).c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> row(width, 255);
    // Zeros are black under MINISBLACK, so each row's left half is ink.
    std::fill(row.begin(), row.begin() + width / 2, 0);
    for (uint32_t y = 0; y < height; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);
  };
  write("b.tif", 120, 80);
  write("a.TIF", 200, 100);
  std::ofstream(folder / "c.tif") << "not a page";
  Configure("PageImages=" + folder.string() + "\n");
  OpenForRun();
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);

  const std::vector<std::string> pages = AcquireRun("given");
  ASSERT_EQ(pages.size(), 3u);
  const uint32_t widths[] = {200, 120};  // a.TIF, then b.tif
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TiffFacts facts = ReadTiffFacts(pages[i]);
    EXPECT_EQ(facts.width, widths[i]);
    EXPECT_EQ(facts.bitsPerSample, 1);  // in the pixel type asked for
    EXPECT_FLOAT_EQ(facts.xDpi, 200);
    const std::vector<uint32_t> pixels = ReadTiffPixels(pages[i]);
    // The top row is first, so index 0 is the top-left pixel and widths[i] - 1 is the top-right
    // one: dark, then light.
    EXPECT_LT(TIFFGetG(pixels[0]), 100u);
    EXPECT_GT(TIFFGetG(pixels[widths[i] - 1]), 200u);
  }
  // c.tif cannot be read: the drawn page (A6 at 100 dpi) comes in its place.
  EXPECT_EQ(ReadTiffFacts(pages[2]).width, 413u);
  // The next run starts again with the first file.
  EXPECT_EQ(ReadTiffFacts(AcquireRun("again")[0]).width, 200u);
}

// Two sheets scanned duplex give four images; the flatbed gives one page per run.
TEST_F(VirtualScannerTest, DuplexGivesBothSidesAndTheFlatbedOnePage) {
  Configure("FeederPages=2\n");
  OpenForRun();
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);
  ASSERT_EQ(library.TWAIN_EnableDuplex(1), 1);
  EXPECT_EQ(AcquireRun("duplex").size(), 4u);
  ASSERT_EQ(library.TWAIN_SelectFeeder(0), 1);
  EXPECT_EQ(AcquireRun("flatbed").size(), 1u);
}

// A5 at 150 dpi is 874 x 1240 (148 / 25.4 x 150 = 874.0, 210 / 25.4 x 150 = 1240.2). Gray pages
// are stored deflate-compressed, even though the compression call in that row names the
// black-and-white type.
TEST_F(VirtualScannerTest, PagesAreRenderedInTheChosenModeSizeAndResolution) {
  Configure();
  OpenForRun();
  ASSERT_EQ(library.TWAIN_SetPaperSize(TWSS_A5), 1);
  ASSERT_EQ(library.TWAIN_SetResolution(150), 1);
  const struct {
    int pixelType, tiffPixelType, compression;
    uint16_t samples, bits, storedCompression;
  } cases[] = {
      {TWPT_BW, TWPT_BW, 4, 1, 1, COMPRESSION_CCITTFAX4},
      {TWPT_GRAY, TWPT_BW, 4, 1, 8, COMPRESSION_ADOBE_DEFLATE},
      {TWPT_RGB, TWPT_RGB, 7, 3, 8, COMPRESSION_JPEG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelType);
    ASSERT_EQ(library.TWAIN_SetPixelType(c.pixelType), 1);
    EXPECT_EQ(library.TWAIN_SetTiffCompression(c.tiffPixelType, c.compression), 1);
    const std::string path = OutputPath("page.tif");
    ASSERT_EQ(library.TWAIN_AcquireToFilename(0, path), 0);
    const TiffFacts facts = ReadTiffFacts(path);
    EXPECT_EQ(facts.width, 874u);  // A5 at 150 dpi
    EXPECT_EQ(facts.height, 1240u);
    EXPECT_EQ(facts.samplesPerPixel, c.samples);
    EXPECT_EQ(facts.bitsPerSample, c.bits);
    EXPECT_EQ(facts.compression, c.storedCompression);
    EXPECT_FLOAT_EQ(facts.yDpi, 150);

    // Ink (frame, text, figures, grid) but mostly paper.
    const std::vector<uint32_t> pixels = ReadTiffPixels(path);
    // More than 1% but less than half of the pixels are dark: a drawn page, not blank paper and
    // not a solid fill.
    const auto dark = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return TIFFGetG(p) < 100; });
    EXPECT_GT(dark, static_cast<long>(pixels.size() / 100));
    EXPECT_LT(dark, static_cast<long>(pixels.size() / 2));
    // A red channel 100 above blue can only appear in the colour mode.
    const bool coloured =
        std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return TIFFGetR(p) > TIFFGetB(p) + 100; });
    EXPECT_EQ(coloured, c.pixelType == TWPT_RGB);
  }
}

struct DeviceErrorCase {
  const char* kind;
  const char* reported;
  bool componentFailure;
};

// Jam, open cover and double feed are paper problems: the acquire returns -1 and the text goes to
// LastPaperProblem. I/O errors and a vanished device throw a component StationError instead.
// Either way the run ends at state 4 with the first page whole.
TEST_F(VirtualScannerTest, ADeviceErrorEndsTheRunAndKeepsThePagesBeforeIt) {
  const DeviceErrorCase cases[] = {
      {"Jam", "Paper jam", false},
      {"CoverOpen", "cover is open", false},
      {"DoubleFeed", "Double feed", false},
      {"IOError", "device I/O", true},
      {"DeviceGone", "no longer connected", true},
  };
  for (const DeviceErrorCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Configure(std::string("ErrorAtPage=2\nErrorKind=") + c.kind + "\n");
    desktop.messages.clear();
    scanner::library::TwainScannerLibrary scanner{desktop};
    ASSERT_EQ(scanner.TWAIN_OpenDefaultSource(), 1);
    scanner.TWAIN_SetHideUI(1);
    scanner.TWAIN_SetMultiTransfer(1);
    ASSERT_EQ(scanner.TWAIN_SetResolution(100), 1);
    ASSERT_EQ(scanner.TWAIN_SelectFeeder(1), 1);
    const std::string first = OutputPath(std::string(c.kind) + "1.tif");
    ASSERT_EQ(scanner.TWAIN_AcquireToFilename(0, first), 0);

    const std::string second = OutputPath(std::string(c.kind) + "2.tif");
    if (c.componentFailure) {
      try {
        scanner.TWAIN_AcquireToFilename(0, second);
        // Reached only when the acquire returned instead of throwing.
        ADD_FAILURE() << "no component error";
      } catch (const base::StationError& e) {
        EXPECT_EQ(e.number(), base::kErrComponent);
        EXPECT_NE(e.description().find(c.reported), std::string::npos) << e.description();
      }
      EXPECT_TRUE(desktop.messages.empty());
    } else {
      EXPECT_EQ(scanner.TWAIN_AcquireToFilename(0, second), -1);
      // The station tells the user, naming the page of the job to feed again.
      EXPECT_TRUE(desktop.messages.empty());
      EXPECT_NE(scanner.LastPaperProblem().find(c.reported), std::string::npos) << scanner.LastPaperProblem();
    }
    EXPECT_EQ(scanner.TWAIN_IsDone(), 1);
    EXPECT_EQ(scanner.TWAIN_State(), 4);
    // Width 850 is the default letter width of 8.5 inches at 100 dpi, since no paper size was set.
    EXPECT_EQ(ReadTiffFacts(first).width, 850u);  // the page before the error is whole
    EXPECT_FALSE(std::filesystem::exists(second));
  }
}

// With the dialog shown, its values apply before the first page. Choosing the feeder there is why
// three pages come out. The form lists the five options in a fixed order, with the same 11
// resolutions as the capability.
TEST_F(VirtualScannerTest, TheOwnDialogAppliesItsValuesOnScan) {
  Configure();
  OpenForRun();
  library.TWAIN_SetHideUI(0);
  desktop.optionsDialog = [](SourceOptionsForm& form) {
    for (SourceOption& option : form.options) {
      if (option.name == "mode") option.value = "Color";
      if (option.name == "resolution") option.value = "150";
      if (option.name == "paper-size") option.value = "A5";
      if (option.name == "source") option.value = "Document Feeder";
    }
    return true;
  };
  const std::vector<std::string> pages = AcquireRun("dialog");
  ASSERT_EQ(pages.size(), 3u);                // the feeder chosen in the dialog
  ASSERT_EQ(desktop.optionForms.size(), 1u);  // before the first page only

  SourceOptionsForm shown = desktop.optionForms[0];
  EXPECT_EQ(shown.sourceName, kVirtual);
  std::vector<std::string> names;
  for (const SourceOption& option : shown.options) names.push_back(option.name);
  EXPECT_EQ(names, (std::vector<std::string>{"source", "duplex", "mode", "resolution", "paper-size"}));
  EXPECT_EQ(shown.options[1].kind, SourceOption::Kind::Check);
  EXPECT_EQ(shown.options[2].choices, (std::vector<std::string>{"Black & White", "Gray", "Color"}));
  EXPECT_EQ(shown.options[3].choices.size(), 11u);

  const TiffFacts facts = ReadTiffFacts(pages[0]);
  EXPECT_EQ(facts.samplesPerPixel, 3);
  EXPECT_FLOAT_EQ(facts.xDpi, 150);
  EXPECT_EQ(facts.width, 874u);
  EXPECT_EQ(library.TWAIN_GetPixelType(), TWPT_RGB);
}

// A source without a controllable UI shows its dialog even when hiding was asked for. Cancelling
// applies none of the edited values.
TEST_F(VirtualScannerTest, CancelInTheOwnDialogEndsTheRunWithNoPage) {
  Configure("ControllableUI=0\n");
  OpenForRun();  // hides the dialog, which this source cannot do
  desktop.optionsDialog = [](SourceOptionsForm& form) {
    form.options[0].value = "Document Feeder";
    return false;
  };
  const std::string path = OutputPath("page.tif");
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, path), -1);
  EXPECT_EQ(desktop.optionForms.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 0);  // nothing applied
}

// The row watcher needs the library it is handed to, so it reads it through a pointer that is
// assigned before any row can arrive. All 583 A6 rows are written in state 6. The final file
// appears only after the last row, with the partial file gone.
TEST_F(VirtualScannerTest, EveryRowIsWrittenInStateSixAndTheFileAppearsAtTheHandOver) {
  Configure("FeederPages=2\n");
  const std::string first = OutputPath("1.tif");
  std::vector<int> rowStates;
  bool fileSeenEarly = false;
  WrappingLibrary* watched = nullptr;
  WrappingLibrary watching(desktop, [&](std::unique_ptr<scanner::library::ScanSource> device) {
    return std::make_unique<RowWatchingSource>(std::move(device), [&] {
      rowStates.push_back(watched->TWAIN_State());
      fileSeenEarly |= std::filesystem::exists(first);
    });
  });
  watched = &watching;
  ASSERT_TRUE(OpenForQuickRuns(watching));
  ASSERT_EQ(watching.TWAIN_SetPixelType(TWPT_RGB), 1);
  ASSERT_EQ(watching.TWAIN_SelectFeeder(1), 1);

  ASSERT_EQ(watching.TWAIN_AcquireToFilename(0, first), 0);
  EXPECT_FALSE(fileSeenEarly);  // the rows go into a partial file until the last is in
  EXPECT_EQ(ReadTiffFacts(first).height, 583u);
  EXPECT_FALSE(std::filesystem::exists(first + ".part"));
  ASSERT_EQ(rowStates.size(), 583u);
  EXPECT_EQ(std::count(rowStates.begin(), rowStates.end(), 6), 583);
}

// While a run is open, including inside its dialog, the compression and save-format setters are
// refused and the current format stays TIFF. Both pages keep Group 4 whatever their extension.
TEST_F(VirtualScannerTest, FileOptionsStayAsTheRunFoundThem) {
  Configure("FeederPages=2\n");
  OpenForRun();
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);
  ASSERT_EQ(library.TWAIN_SetTiffCompression(TWPT_BW, kTiffGroup4), 1);
  ASSERT_EQ(library.TWAIN_SetSaveFormat(TWFF_TIFF), 1);
  // The own dialog is part of the run as well.
  library.TWAIN_SetHideUI(0);
  desktop.optionsDialog = [&](SourceOptionsForm&) {
    EXPECT_EQ(library.TWAIN_SetTiffCompression(TWPT_BW, kTiffNone), 0);
    EXPECT_EQ(library.TWAIN_SetSaveFormat(TWFF_BMP), 0);
    return true;
  };
  ASSERT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("1.img")), 0);
  ASSERT_EQ(library.TWAIN_IsDone(), 0);
  EXPECT_EQ(library.TWAIN_SetTiffCompression(TWPT_BW, kTiffNone), 0);
  EXPECT_EQ(library.TWAIN_SetSaveFormat(TWFF_BMP), 0);
  EXPECT_EQ(CONTAINER_CurrentValue(library.TWAIN_Get(ICAP_IMAGEFILEFORMAT)), TWFF_TIFF);
  ASSERT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("2.img")), 0);
  ASSERT_EQ(library.TWAIN_IsDone(), 1);
  for (const char* name : {"1.img", "2.img"})
    EXPECT_EQ(ReadTiffFacts(OutputPath(name)).compression, COMPRESSION_CCITTFAX4) << name;

  // Once the run is over they may change again.
  EXPECT_EQ(library.TWAIN_SetTiffCompression(TWPT_BW, kTiffNone), 1);
  EXPECT_EQ(library.TWAIN_SetSaveFormat(TWFF_BMP), 1);
}

// An unreadable value is logged with the default it falls back to. Surrounding spaces are
// accepted. FeederPages=0 gives an empty run. Error kinds match case-insensitively, and an unknown
// kind becomes Jam.
TEST_F(VirtualScannerTest, ValuesItDoesNotUnderstandAreLoggedAndTakeTheirDefaults) {
  const struct {
    const char* lines;
    size_t pages;
    const char* reported;  // the paper problem the run ended on; empty: none
    const char* logged;    // empty: nothing logged
  } cases[] = {
      {"FeederPages=abc\n", 3, "", "FeederPages='abc' is not understood; the virtual scanner uses 3."},
      {"FeederPages=2x\n", 3, "", "FeederPages='2x' is not understood"},
      {"FeederPages= 2 \n", 2, "", ""},
      {"FeederPages=0\n", 0, "", ""},
      {"ErrorAtPage=2\nErrorKind=Smoke\n", 1, "Paper jam in the document feeder",
       "ErrorKind='Smoke' is not understood; the virtual scanner uses Jam."},
      {"ErrorAtPage=2\nErrorKind=coveropen\n", 1, "cover is open", ""},
      {"ErrorAtPage=two\n", 3, "", "ErrorAtPage='two' is not understood; the virtual scanner uses 0."},
  };
  StartLog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Configure(c.lines);
    desktop.messages.clear();
    // Only log text written after this point belongs to the current case.
    const size_t logBefore = LogText().size();
    scanner::library::TwainScannerLibrary scanner{desktop};
    ASSERT_TRUE(OpenForQuickRuns(scanner));
    ASSERT_EQ(scanner.TWAIN_SelectFeeder(1), 1);
    EXPECT_EQ(test::AcquireRun(scanner, OutputPath("run")).size(), c.pages);
    // The station, not the library, tells the user of a paper problem.
    EXPECT_TRUE(desktop.messages.empty());
    if (*c.reported)
      EXPECT_NE(scanner.LastPaperProblem().find(c.reported), std::string::npos) << scanner.LastPaperProblem();
    else
      EXPECT_EQ(scanner.LastPaperProblem(), "");
    const std::string logged = LogText().substr(logBefore);
    if (*c.logged)
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    else
      EXPECT_EQ(logged.find("not understood"), std::string::npos) << logged;
  }
}

// On the flatbed the jam text names the scanner rather than the document feeder.
TEST_F(VirtualScannerTest, AJamOnTheFlatbedIsNotReportedAsAFeederJam) {
  Configure("ErrorAtPage=1\nErrorKind=Jam\n");
  OpenForRun();
  ASSERT_EQ(library.TWAIN_IsFeederSelected(), 0);
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(library.LastPaperProblem(), "Paper jam in the scanner");
}

// The second timing value is the wait limit the log reports, 30 seconds here. The status line is
// set once, and DoEvents sees state 5 while the scanner warms up.
TEST_F(VirtualScannerTest, AWarmingScannerIsWaitedForWithTheStatusLineSayingSo) {
  StartLog();
  Configure("WarmUpChecks=3\n");
  WrappingLibrary warming{desktop};
  warming.SetWarmUpTiming(std::chrono::milliseconds(30), std::chrono::seconds(30));
  std::vector<std::string> statusLine;
  warming.SetStatusLine([&](const std::string& text) { statusLine.push_back(text); });
  std::vector<int> eventStates;
  desktop.onDoEvents = [&] { eventStates.push_back(warming.TWAIN_State()); };
  ASSERT_TRUE(OpenForQuickRuns(warming));

  const std::string path = OutputPath("page.tif");
  ASSERT_EQ(warming.TWAIN_AcquireToFilename(0, path), 0);
  EXPECT_EQ(ReadTiffFacts(path).width, 413u);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(statusLine, std::vector<std::string>{"The scanner is warming up. Scanning starts when it is ready."});
  // While it warms up no page is being scanned: the progress bar waits.
  EXPECT_NE(std::find(eventStates.begin(), eventStates.end(), 5), eventStates.end());
  EXPECT_NE(LogText().find("is warming up; waiting up to 30 seconds"), std::string::npos);
  EXPECT_NE(LogText().find("is ready after"), std::string::npos);
}

// The 60 ms limit runs out long before a million checks. The run ends with no page, and, unlike a
// paper problem, the library itself shows a message titled with the application name.
TEST_F(VirtualScannerTest, AScannerThatStaysColdEndsTheRunKeepingThePagesBefore) {
  Configure("WarmUpChecks=1000000\n");
  WrappingLibrary cold{desktop};
  cold.SetWarmUpTiming(std::chrono::milliseconds(5), std::chrono::milliseconds(60));
  ASSERT_TRUE(OpenForQuickRuns(cold));
  const std::string path = OutputPath("page.tif");
  EXPECT_EQ(cold.TWAIN_AcquireToFilename(0, path), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(cold.TWAIN_IsDone(), 1);
  EXPECT_EQ(cold.TWAIN_State(), 4);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, base::kAppTitle);
  EXPECT_NE(desktop.messages[0].text.find("is still warming up"), std::string::npos) << desktop.messages[0].text;
}

}  // namespace
}  // namespace folvex::test
