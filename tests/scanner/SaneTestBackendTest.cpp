// The SANE side of the scanner library against SANE's own "test" backend, enabled by a
// dll.conf in a folder of this process that SANE_CONFIG_DIR names.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/scanner/ScannerTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Registered during static initialisation, so the SANE configuration is in place before any test
// of the executable runs. gtest owns the environment, and the constant exists only to make the
// call.
const auto* const kSaneConfig = ::testing::AddGlobalTestEnvironment(new SaneConfigEnvironment(SaneTestBackendFiles()));

// Each test starts from a Scanners.ini with SANE devices on, the virtual scanner off, and the test
// device as default.
class SaneTestBackendTest : public ScannerTest {
 protected:
  SaneTestBackendTest() {
    WriteScannersIni(std::string("[Scanners]\nSaneDevices=1\nVirtualScanner=0\nDefaultSource=") + kTestDevice + "\n");
  }

  // The own dialog sets these device options and answers Scan.
  void DialogSets(std::map<std::string, std::string> values) {
    // HideUI 0 makes the library show its own options dialog before a scan. The handler stands in
    // for the user, setting each named option and answering true as Scan would.
    library.TWAIN_SetHideUI(0);
    // values is captured by copy, so the handler stays valid after DialogSets returns and runs at
    // the next acquire.
    desktop.optionsDialog = [values](SourceOptionsForm& form) {
      for (const auto& [name, value] : values) {
        const auto option = std::find_if(form.options.begin(), form.options.end(),
                                         [&](const SourceOption& o) { return o.name == name; });
        // An option the dialog lacks fails the test, but the other values are still set.
        if (option == form.options.end()) {
          ADD_FAILURE() << "the dialog has no option " << name;
          continue;
        }
        option->value = value;
      }
      return true;
    };
  }

  // The path comes back even when the acquire fails; a non-zero result is only recorded as a
  // failure.
  std::string Scan(const std::string& name) {
    const std::string path = OutputPath(name);
    EXPECT_EQ(library.TWAIN_AcquireToFilename(0, path), 0);
    return path;
  }

  scanner::library::TwainScannerLibrary library{desktop};
};

TEST_F(SaneTestBackendTest, ListsTheTestDevices) {
  EXPECT_EQ(library.TWAIN_IsAvailable(), 1);
  ASSERT_EQ(library.TWAIN_GetSourceList(), 1);
  std::vector<std::string> names;
  // The list ends at the first empty name. The test backend offers two devices, test:0 and test:1.
  for (std::string name = library.TWAIN_NextSourceNameVB(); !name.empty(); name = library.TWAIN_NextSourceNameVB())
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{kTestDevice, "Noname frontend-tester (test:1)"}));
  EXPECT_EQ(library.TWAIN_DefaultSourceNameVB(), kTestDevice);
}

TEST_F(SaneTestBackendTest, OpenCloseAndTheStates) {
  EXPECT_EQ(library.TWAIN_State(), 1);
  // Opening the default source takes the state from 1 to 4. Closing it steps back to 3, and
  // unloading the source manager steps back to 1.
  ASSERT_EQ(library.TWAIN_OpenDefaultSource(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_EQ(library.TWAIN_SourceNameVB(), kTestDevice);
  EXPECT_EQ(library.TWAIN_HasControllableUI(), 1);
  // A second open of the same source still returns 1 and leaves the state at 4.
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 1);  // already open
  EXPECT_EQ(library.TWAIN_CloseSource(), 1);
  EXPECT_EQ(library.TWAIN_State(), 3);
  EXPECT_EQ(library.TWAIN_UnloadSourceManager(), 1);
  EXPECT_EQ(library.TWAIN_State(), 1);
  // SANE starts again for the next source manager.
  ASSERT_EQ(library.TWAIN_OpenDefaultSource(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
}

TEST_F(SaneTestBackendTest, CapabilitiesOfTheTestDevice) {
  ASSERT_EQ(library.TWAIN_OpenDefaultSource(), 1);
  const CapContainer types = library.TWAIN_Get(ICAP_PIXELTYPE);
  EXPECT_EQ(types.values, (std::vector<double>{TWPT_BW, TWPT_GRAY, TWPT_RGB}));  // black and white: grey at 1 bit
  EXPECT_EQ(CONTAINER_CurrentValue(types), TWPT_GRAY);

  const CapContainer resolutions = library.TWAIN_Get(ICAP_XRESOLUTION);
  for (double dpi : {75.0, 100.0, 150.0, 200.0, 300.0, 450.0, 600.0, 1200.0})
    EXPECT_NE(CONTAINER_ContainsValue(resolutions, dpi), 0) << dpi;
  // The device comes up at 50 dpi, which is not among the values checked above.
  EXPECT_EQ(CONTAINER_CurrentValue(resolutions), 50);

  // Sizes that fit 300 mm square; the start-up area (80 x 100 mm) is none of them.
  const CapContainer sizes = library.TWAIN_Get(ICAP_SUPPORTEDSIZES);
  EXPECT_EQ(sizes.values, (std::vector<double>{TWSS_A4, TWSS_JISB5, TWSS_USLETTER, TWSS_A5, TWSS_ISOB6,
                                               TWSS_USEXECUTIVE, TWSS_A6, TWSS_C5}));
  // With the start-up area matching none of the sizes, the current size is TWSS_NONE.
  EXPECT_EQ(CONTAINER_CurrentValue(sizes), TWSS_NONE);
  // US Legal is 8.5 by 14 inches, about 216 by 356 mm, longer than 300 mm, so it is refused with
  // 0. US Letter, about 216 by 279 mm, fits.
  EXPECT_EQ(library.TWAIN_SetPaperSize(TWSS_USLEGAL), 0);
  EXPECT_EQ(library.TWAIN_SetPaperSize(TWSS_USLETTER), 1);
  EXPECT_EQ(CONTAINER_CurrentValue(library.TWAIN_Get(ICAP_SUPPORTEDSIZES)), TWSS_USLETTER);
  // Resetting the image layout keeps the chosen paper size.
  library.TWAIN_ResetImageLayout();
  EXPECT_EQ(CONTAINER_CurrentValue(library.TWAIN_Get(ICAP_SUPPORTEDSIZES)), TWSS_USLETTER);

  EXPECT_EQ(library.TWAIN_HasFeeder(), 1);
  EXPECT_EQ(library.TWAIN_ProbablyHasFlatbed(), 1);
  EXPECT_EQ(library.TWAIN_GetDuplexSupport(), 0);
  // Without duplex support, asking to enable it returns 0.
  EXPECT_EQ(library.TWAIN_EnableDuplex(1), 0);
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 0);
  // The device cannot tell; with a flatbed to choose, the user's choice stands.
  EXPECT_EQ(library.TWAIN_IsFeederLoaded(), 0);
  // Selecting the feeder and then the flatbed each return 1, and each choice reads back.
  EXPECT_EQ(library.TWAIN_SelectFeeder(1), 1);
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 1);
  EXPECT_EQ(library.TWAIN_SelectFeeder(0), 1);
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 0);
}

TEST_F(SaneTestBackendTest, AFlatbedRunIsOnePageScannedWhileEventsAreProcessed) {
  ASSERT_TRUE(OpenForQuickRuns(library));
  std::vector<int> statesWhileScanning;
  // Every DoEvents call during the run records the state, to show that the window's events run
  // while the page is scanned.
  desktop.onDoEvents = [&] { statesWhileScanning.push_back(library.TWAIN_State()); };
  const std::vector<std::string> pages = AcquireRun(library, OutputPath("flatbed"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  ASSERT_FALSE(statesWhileScanning.empty());
  // Only states 6 and 7 are allowed while scanning, and at least one call must have happened.
  for (int state : statesWhileScanning) EXPECT_TRUE(state == 6 || state == 7) << state;

  const TiffFacts facts = ReadTiffFacts(pages[0]);
  // A6 is 105 by 148 mm. At 100 dpi, 105 / 25.4 * 100 = 413.4, written as 413, and 148 / 25.4 *
  // 100 = 582.7, which the tolerance of 1 accepts whether it is rounded or truncated.
  EXPECT_EQ(facts.width, 413u);  // A6 at 100 dpi
  EXPECT_NEAR(facts.height, 583, 1);
  EXPECT_EQ(facts.pages, 1u);
}

TEST_F(SaneTestBackendTest, AFeederRunStopsWhenTheFeederIsEmpty) {
  ASSERT_TRUE(OpenForQuickRuns(library));
  ASSERT_EQ(library.TWAIN_SelectFeeder(1), 1);
  // The test device's feeder holds ten sheets.
  const std::vector<std::string> pages = AcquireRun(library, OutputPath("feeder"));
  // The run ends without any message when the feeder empties.
  EXPECT_EQ(pages.size(), 10u);
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_TRUE(desktop.messages.empty());
  for (const std::string& page : pages) EXPECT_EQ(ReadTiffFacts(page).width, 413u) << page;
}

TEST_F(SaneTestBackendTest, EachModeAndResolutionReadBackFromTheFile) {
  const struct {
    // Each case sets a pixel type, bit depth and resolution, plus an optional TIFF compression
    // request, and gives the tag values the scanned file must then carry.
    int pixelType, bits, compressionRequest;
    double dpi;
    uint16_t bitsPerSample, samples, compression, photometric;
  } cases[] = {
      {TWPT_BW, 1, 0, 150, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE},
      {TWPT_GRAY, 8, 0, 200, 8, 1, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK},
      {TWPT_RGB, 24, 0, 75, 8, 3, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB},
      {TWPT_RGB, 24, 7, 120, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR},
  };
  ASSERT_TRUE(OpenForQuickRuns(library));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel type " << c.pixelType << " at " << c.dpi << " dpi");
    ASSERT_EQ(library.TWAIN_SetPixelType(c.pixelType), 1);
    EXPECT_EQ(library.TWAIN_SetBitDepth(c.bits), 1);
    EXPECT_EQ(library.TWAIN_GetPixelType(), c.pixelType);
    ASSERT_EQ(library.TWAIN_SetResolution(c.dpi), 1);
    EXPECT_EQ(library.TWAIN_GetCurrentResolution(), c.dpi);
    // A request of 0 skips the call and leaves the library's default for that pixel type.
    if (c.compressionRequest) {
      EXPECT_EQ(library.TWAIN_SetTiffCompression(c.pixelType, c.compressionRequest), 1);
    }

    const TiffFacts facts = ReadTiffFacts(Scan("mode.tif"));
    EXPECT_EQ(facts.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(facts.samplesPerPixel, c.samples);
    EXPECT_EQ(facts.compression, c.compression);
    EXPECT_EQ(facts.photometric, c.photometric);
    EXPECT_FLOAT_EQ(facts.xDpi, c.dpi);
    EXPECT_FLOAT_EQ(facts.yDpi, c.dpi);
    // The width follows from the 105 mm page width at the case's dpi, truncated: 150 dpi gives
    // 15750 / 25.4 = 620.08, so 620.
    EXPECT_EQ(facts.width, static_cast<uint32_t>(c.dpi * 105 / 25.4));
  }
}

// Jams the page numbered jamAt by setting the test device's read-return-value just
// before it is scanned, on the thread that scans it.
class JammingSource : public ProxySource {
 public:
  // Counts the pages asked of it. On page jamAt it sets read-return-value on the wrapped device
  // before handing the call on, so the jam comes from the device itself, on the scanning thread.
  JammingSource(std::unique_ptr<scanner::library::ScanSource> device, int jamAt)
      : ProxySource(std::move(device)), jamAt_(jamAt) {}
  scanner::library::PageResult ScanPage(scanner::library::PageReceiver& receiver) override {
    if (++page_ == jamAt_) inner_->ApplyOwnOption("read-return-value", "SANE_STATUS_JAMMED");
    return inner_->ScanPage(receiver);
  }

 private:
  int jamAt_;
  int page_ = 0;
};

// Gives a Wrap that puts a JammingSource around whichever device the library opens.
WrappingLibrary::Wrap JamAt(int page) {
  return [page](std::unique_ptr<scanner::library::ScanSource> device) {
    return std::make_unique<JammingSource>(std::move(device), page);
  };
}

TEST_F(SaneTestBackendTest, AJamEndsTheRunAndKeepsThePagesBeforeIt) {
  WrappingLibrary jamming(desktop, JamAt(3));
  ASSERT_TRUE(OpenForQuickRuns(jamming));
  ASSERT_EQ(jamming.TWAIN_SelectFeeder(1), 1);
  // With the jam at page 3, the run keeps pages 1 and 2, writes nothing for page 3, and returns to
  // state 4.
  const std::vector<std::string> pages = AcquireRun(jamming, OutputPath("jam"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(jamming.TWAIN_IsDone(), 1);
  EXPECT_EQ(jamming.TWAIN_State(), 4);
  EXPECT_TRUE(desktop.messages.empty());  // the station tells the user
  // The problem is kept for the station to report rather than shown as a message by the library.
  EXPECT_EQ(jamming.LastPaperProblem(), "Document feeder jammed");
  for (const std::string& page : pages) EXPECT_EQ(ReadTiffFacts(page).width, 413u);
  EXPECT_FALSE(fs::exists(OutputPath("jam3.tif")));
  EXPECT_EQ(jamming.TWAIN_CloseSource(), 1);
}

TEST_F(SaneTestBackendTest, AnIOErrorIsAComponentFailure) {
  StartLog();
  ASSERT_TRUE(OpenForQuickRuns(library));
  DialogSets({{"read-return-value", "SANE_STATUS_IO_ERROR"}});
  try {
    library.TWAIN_AcquireToFilename(0, OutputPath("page.tif"));
    ADD_FAILURE() << "no component error";
  } catch (const base::StationError& e) {
    // The device's I/O error reaches the caller as a component StationError whose description
    // carries the SANE status text; the same text reaches the log.
    EXPECT_EQ(e.number(), base::kErrComponent);
    EXPECT_NE(e.description().find("Error during device I/O"), std::string::npos) << e.description();
  }
  // Even after the throw, the run is done and the source is back at state 4.
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_NE(LogText().find("Error during device I/O"), std::string::npos);
}

TEST_F(SaneTestBackendTest, TheOwnDialogShowsTheDeviceOptionsAndCancelScansNothing) {
  ASSERT_TRUE(OpenForQuickRuns(library));
  ASSERT_EQ(library.TWAIN_SetPixelType(TWPT_RGB), 1);
  library.TWAIN_SetHideUI(0);
  // The dialog handler answers false, as Cancel would.
  desktop.optionsDialog = [](SourceOptionsForm&) { return false; };
  // Cancel makes the acquire return -1, writes no file, and leaves the source open at state 4.
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  EXPECT_FALSE(fs::exists(OutputPath("page.tif")));
  EXPECT_EQ(library.TWAIN_IsDone(), 1);
  EXPECT_EQ(library.TWAIN_State(), 4);

  // The desktop double keeps every form it was shown; exactly one is expected.
  ASSERT_EQ(desktop.optionForms.size(), 1u);
  const SourceOptionsForm& form = desktop.optionForms[0];
  EXPECT_EQ(form.sourceName, kTestDevice);
  std::map<std::string, SourceOption> options;
  // operator[] on a name the form lacks inserts a default option, so the count check below uses a
  // name that is not read anywhere before it.
  for (const SourceOption& option : form.options) options[option.name] = option;
  EXPECT_EQ(options["mode"].kind, SourceOption::Kind::Choice);
  EXPECT_EQ(options["mode"].choices, (std::vector<std::string>{"Gray", "Color"}));
  // The mode is Color because the pixel type was set to RGB before the dialog was built.
  EXPECT_EQ(options["mode"].value, "Color");
  EXPECT_EQ(options["depth"].choices, (std::vector<std::string>{"1", "8", "16"}));
  EXPECT_EQ(options["resolution"].kind, SourceOption::Kind::Range);
  EXPECT_EQ(options["resolution"].minimum, 1);
  EXPECT_EQ(options["resolution"].maximum, 1200);
  EXPECT_EQ(options["resolution"].value, "100");
  EXPECT_EQ(options["three-pass"].kind, SourceOption::Kind::Check);  // active in colour only
  EXPECT_EQ(options["three-pass"].value, "0");
  EXPECT_EQ(options["source"].value, "Flatbed");
  EXPECT_EQ(options.count("print-options"), 0u);  // a button is nothing the dialog shows
}

TEST_F(SaneTestBackendTest, FramesOfEveryShapeMakeTheSamePage) {
  ASSERT_TRUE(OpenForQuickRuns(library));
  ASSERT_EQ(library.TWAIN_SetPixelType(TWPT_RGB), 1);
  // DialogSets names only what changes between scans, relying on the options set before to stay on
  // the device.
  DialogSets({{"test-picture", "Color pattern"}});
  const std::vector<uint32_t> onePass = ReadTiffPixels(Scan("one-pass.tif"));
  DialogSets({{"three-pass", "1"}});
  const std::vector<uint32_t> threePass = ReadTiffPixels(Scan("three-pass.tif"));
  ASSERT_FALSE(onePass.empty());
  // A colour pattern scanned in one pass and then with three-pass on must give identical pixels.
  // Having more than two distinct values rules out a blank or flat picture that would match
  // itself.
  EXPECT_EQ(threePass, onePass);
  EXPECT_GT(std::set<uint32_t>(onePass.begin(), onePass.end()).size(), 2u);

  // Lines padded beyond their pixels: every row starts where it should.
  for (int pixelType : {TWPT_BW, TWPT_GRAY}) {
    SCOPED_TRACE(pixelType);
    ASSERT_EQ(library.TWAIN_SetPixelType(pixelType), 1);
    DialogSets({{"test-picture", "Grid"}, {"ppl-loss", "0"}});
    const std::string whole = Scan("whole.tif");
    DialogSets({{"ppl-loss", "13"}});
    const std::string padded = Scan("padded.tif");
    const uint32_t width = ReadTiffFacts(whole).width;
    // With ppl-loss at 13 the written page is 13 pixels narrower while the grid stays put, so each
    // padded row must equal the first width - 13 pixels of the matching whole row.
    ASSERT_EQ(ReadTiffFacts(padded).width, width - 13);
    const std::vector<uint32_t> wholePixels = ReadTiffPixels(whole);
    const std::vector<uint32_t> paddedPixels = ReadTiffPixels(padded);
    const uint32_t height = ReadTiffFacts(whole).height;
    ASSERT_EQ(paddedPixels.size(), size_t(width - 13) * height);
    for (uint32_t y = 0; y < height; ++y)
      ASSERT_TRUE(std::equal(paddedPixels.begin() + y * (width - 13), paddedPixels.begin() + (y + 1) * (width - 13),
                             wholePixels.begin() + y * width))
          << "row " << y;
  }

  // A hand scanner tells no height: the page is as long as the data.
  DialogSets({{"ppl-loss", "0"}, {"hand-scanner", "1"}});
  const TiffFacts hand = ReadTiffFacts(Scan("hand.tif"));
  // 110 mm at 100 dpi is 11000 / 25.4 = 433.07, so 433 pixels. Only a height above 0 is checked,
  // since the data decides it.
  EXPECT_EQ(hand.width, static_cast<uint32_t>(100 * 110 / 25.4));  // 11 cm wide
  EXPECT_GT(hand.height, 0u);
}

TEST_F(SaneTestBackendTest, AJamOnTheFlatbedIsNotReportedAsAFeederJam) {
  // A jam on page 1 with the flatbed selected fails the single acquire with -1 and gets the
  // flatbed's wording, not the feeder's.
  WrappingLibrary jamming(desktop, JamAt(1));
  ASSERT_TRUE(OpenForQuickRuns(jamming));
  ASSERT_EQ(jamming.TWAIN_IsFeederSelected(), 0);
  EXPECT_EQ(jamming.TWAIN_AcquireToFilename(0, OutputPath("page.tif")), -1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(jamming.LastPaperProblem(), "Paper jam in the scanner");
  EXPECT_EQ(jamming.TWAIN_State(), 4);
}

TEST_F(SaneTestBackendTest, ColourPagesAreWrittenWhileReadAndHandedOverInAMoment) {
  std::vector<int> rowStates;
  WrappingLibrary* watched = nullptr;
  // The watching source calls back on each row. watched is set after construction because the
  // callback needs the wrapper it belongs to.
  WrappingLibrary watching(desktop, [&](std::unique_ptr<scanner::library::ScanSource> device) {
    return std::make_unique<RowWatchingSource>(std::move(device), [&] { rowStates.push_back(watched->TWAIN_State()); });
  });
  watched = &watching;
  ASSERT_TRUE(OpenForQuickRuns(watching));
  ASSERT_EQ(watching.TWAIN_SetPixelType(TWPT_RGB), 1);
  ASSERT_EQ(watching.TWAIN_SetTiffCompression(TWPT_RGB, kTiffJpeg), 1);
  ASSERT_EQ(watching.TWAIN_SelectFeeder(1), 1);
  std::vector<int> eventStates;
  desktop.onDoEvents = [&] { eventStates.push_back(watching.TWAIN_State()); };

  const std::vector<std::string> pages = AcquireRun(watching, OutputPath("colour"));
  ASSERT_EQ(pages.size(), 10u);
  const uint32_t height = ReadTiffFacts(pages[0]).height;
  // Ten pages of equal height give one recorded state per row, and each must be 6, so rows are
  // written while the page is still being read.
  ASSERT_EQ(rowStates.size(), 10 * height);
  EXPECT_EQ(std::count(rowStates.begin(), rowStates.end(), 6), static_cast<long>(rowStates.size()));
  // State 7 is the closing of the finished file alone: the window's events hardly
  // ever see it.
  const auto handOvers = std::count(eventStates.begin(), eventStates.end(), 7);
  // At most a quarter of the DoEvents calls may find state 7: of 100 calls, no more than 25.
  EXPECT_LE(handOvers * 4, static_cast<long>(eventStates.size())) << handOvers << " of " << eventStates.size();
  // Every other call must find state 6.
  EXPECT_EQ(std::count(eventStates.begin(), eventStates.end(), 6) + handOvers, static_cast<long>(eventStates.size()));
  for (const std::string& page : pages) EXPECT_EQ(ReadTiffFacts(page).compression, COMPRESSION_JPEG) << page;
}

// Breaks off the device's first page in its middle, without sane_cancel: the test
// device then answers the next sane_start with SANE_STATUS_INVAL.
class AbandoningSource : public ProxySource {
 public:
  AbandoningSource(std::unique_ptr<scanner::library::ScanSource> device, int& reloads)
      : ProxySource(std::move(device)), reloads_(reloads) {}
  // On its first page it starts a scan with a receiver that throws at the first row and swallows
  // that throw, leaving the device mid-page without a cancel. It then scans the page asked for.
  scanner::library::PageResult ScanPage(scanner::library::PageReceiver& receiver) override {
    if (!abandoned_) {
      abandoned_ = true;
      struct BrokenOff {};
      struct Abandoning : scanner::library::PageReceiver {
        void Begin(const pages::PageShape&) override {}
        void Row(const uint8_t*) override { throw BrokenOff{}; }
        bool WaitForWarmUp() override { return false; }
      } abandoning;
      try {
        inner_->ScanPage(abandoning);
      } catch (const BrokenOff&) {
      }
    }
    return inner_->ScanPage(receiver);
  }
  void ReloadOptions() override {
    // Counts each reload through the caller's reloads, which the test reads after the scan.
    ++reloads_;
    inner_->ReloadOptions();
  }

 private:
  int& reloads_;
  bool abandoned_ = false;
};

// With the colour start refused as INVAL, the library must reload the options once, log "starting
// again", and still write a full 413-pixel page with no message.
TEST_F(SaneTestBackendTest, AStartRefusedWithInvalReloadsTheOptionsAndStartsAgain) {
  StartLog();
  int reloads = 0;
  WrappingLibrary library(desktop, [&](std::unique_ptr<scanner::library::ScanSource> device) {
    return std::make_unique<AbandoningSource>(std::move(device), reloads);
  });
  ASSERT_TRUE(OpenForQuickRuns(library));
  ASSERT_EQ(library.TWAIN_SetPixelType(TWPT_RGB), 1);  // only a colour scan refuses a second start

  const std::string path = OutputPath("page.tif");
  EXPECT_EQ(library.TWAIN_AcquireToFilename(0, path), 0);
  EXPECT_EQ(ReadTiffFacts(path).width, 413u);
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_NE(LogText().find("starting again"), std::string::npos);
  EXPECT_EQ(library.TWAIN_State(), 4);
}

}  // namespace
}  // namespace folvex::test
