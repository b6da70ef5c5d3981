// Finding, choosing and opening the scanner, on the virtual scanner set up per case
// through Scanners.ini (SANE running with no device, or left out).
#include <gtest/gtest.h>

#include "base/AppTitle.h"
#include "ocr/OcrState.h"
#include "scanner/ScannerState.h"
#include "tests/scanner/ScannerTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// SANE starts here with no backend at all: it lists no device.
const auto* const kNoSaneDevices = ::testing::AddGlobalTestEnvironment(
    new SaneConfigEnvironment(std::map<std::string, std::string>{{"dll.conf", ""}}));

// This name also appears as DefaultSource in kVirtualDefault, so start-up opens the virtual source
// without asking.
constexpr const char* kVirtual = "Folvex Virtual Scanner";
// SANE is left out, the virtual scanner is turned on, and it is named as the default source.
constexpr const char* kVirtualDefault =
    "[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n";

// Messages() compares these texts in full, so any change of wording fails the tests.
const char* const kNoScanners =
    "There are no scanners installed on this computer. You cannot use this program without installing a scanner. "
    "The program will now exit.";
const char* const kNoneChosen =
    "Currently no valid scanner has been selected. Please select a scanner from the list that will be displayed "
    "after pressing OK";
const char* const kOpenRefused =
    "The scanner could not be initialized. Please close and then re-start this program. If that does not work then "
    "try selecting another scanner (if installed) from the \"File\" menu. Otherwise, consult with your system "
    "administrator.";

using ScannerSelectionTest = StationScannerTest;

// On the default virtual source, start-up ends with the status naming it, the job button, Timer1
// and the scanner menu enabled, the default pointer, no message, and TWAIN in state 4, the
// open-source state.
TEST_F(ScannerSelectionTest, StartUpReachesTheReadyStateOnTheVirtualScanner) {
  WriteScannersIni(kVirtualDefault);
  frmScanner& w = StartUp();

  EXPECT_EQ(w.lblStatus.Text(), std::string("Current Scanner: ") + kVirtual);
  EXPECT_TRUE(w.CmdStartJob.Enabled());
  EXPECT_TRUE(w.Timer1.Enabled());
  EXPECT_TRUE(w.mnuSelScanner.Enabled());
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_GT(desktop.doEventsCount, 0);  // the window repainted meanwhile
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_FALSE(w.scannerState.bFirstCaps);
  EXPECT_TRUE(w.scannerState.bHasControllableUI);
  EXPECT_EQ(library.TWAIN_State(), 4);

  EXPECT_EQ(w.cmbFeeder.List(), (std::vector<std::string>{"Scan from SheetFeeder", "Scan from Flatbed"}));
  // The shown text "Scan from FlatBed" differs in case from the list entry "Scan from Flatbed", so
  // the text is not one of the entries.
  EXPECT_EQ(w.cmbFeeder.Text(), "Scan from FlatBed");
  EXPECT_EQ(w.cmbDuplex.List(), (std::vector<std::string>{"Duplex ON", "Duplex OFF"}));
  EXPECT_EQ(w.cmbDuplex.Text(), "Duplex OFF");
  EXPECT_EQ(w.cmbColor.List(),
            (std::vector<std::string>{"Scan in Black & White", "Scan in GrayScale", "Scan in Color"}));
  EXPECT_EQ(w.cmbColor.Text(), "Scan in Black & White");
  // The list holds eleven resolutions from 100 to 600 dpi, and black and white shows 300.
  ASSERT_EQ(w.cmbResolution.List().size(), 11u);
  EXPECT_EQ(w.cmbResolution.List().front(), "100 dpi Resolution");
  EXPECT_EQ(w.cmbResolution.List().back(), "600 dpi Resolution");
  EXPECT_EQ(w.cmbResolution.Text(), "300 dpi Resolution");
  EXPECT_EQ(w.cmbPaper.List().size(), 14u);
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");
  EXPECT_EQ(w.scannerState.sFileFormat, "TIF");
  // None of the markers shows at duplex off, 300 dpi, black and white and US Letter.
  for (Control* marker : {&w.lblDupON, &w.lblRes300, &w.lblMode, &w.lblLetter})
    EXPECT_FALSE(marker->Visible()) << marker->Name();
}

// SANE is on but has no backend, so it lists no device, and the virtual scanner is off. After the
// OK-only message the window unloads and the program ends through its shutdown, which writes
// Settings.ini, and Form_Load never logs its end.
TEST_F(ScannerSelectionTest, NoSourceInstalledEndsTheProgramThroughItsShutdown) {
  WriteScannersIni("[Scanners]\nSaneDevices=1\nVirtualScanner=0\n");
  frmScanner& w = StartUp();

  EXPECT_EQ(Messages(), std::vector<std::string>{kNoScanners});
  EXPECT_EQ(desktop.messages[0].style, vbOKOnly);
  EXPECT_EQ(desktop.messages[0].title, base::kAppTitle);
  EXPECT_TRUE(w.Unloaded());
  EXPECT_TRUE(desktop.ended);
  EXPECT_EQ(w.lblStatus.Text().find("Current Scanner: "), std::string::npos);
  EXPECT_FALSE(w.Timer1.Enabled());
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_TRUE(fs::exists(Working() / "Settings.ini"));  // the shutdown ran
  EXPECT_EQ(LogText().find("</Form_Load>  End."), std::string::npos);
}

TEST_F(ScannerSelectionTest, NoKindOfSourceAtAllIsNoScannerSystem) {
  // SANE left out and the virtual scanner off: the program ends at once, without its
  // shutdown.
  WriteScannersIni("[Scanners]\nSaneDevices=0\nVirtualScanner=0\n");
  // Unlike the previous test, no Settings.ini appears and TWAIN reports itself unavailable.
  frmScanner& w = StartUp();

  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "There are no scanners currently installed on this computer. The program will now exit."});
  EXPECT_TRUE(w.Unloaded());
  EXPECT_FALSE(fs::exists(Working() / "Settings.ini"));
  EXPECT_EQ(library.TWAIN_IsAvailable(), 0);
}

// A cancelled chooser brings the message back and asks again. The second answer, the only source
// listed, is named as DefaultSource in Scanners.ini under the home config folder.
TEST_F(ScannerSelectionTest, NoneChosenAsksForAChoiceAndNamesIt) {
  WriteScannersIni("[Scanners]\nSaneDevices=0\nVirtualScanner=1\n");
  desktop.sourceAnswers = {std::nullopt, std::string(kVirtual)};  // the first chooser is cancelled
  frmScanner& w = StartUp();

  EXPECT_EQ(Messages(), (std::vector<std::string>{kNoneChosen, kNoneChosen}));
  ASSERT_EQ(desktop.sourceLists.size(), 2u);
  EXPECT_EQ(desktop.sourceLists[1], std::vector<std::string>{kVirtual});
  EXPECT_EQ(w.lblStatus.Text(), std::string("Current Scanner: ") + kVirtual);
  EXPECT_TRUE(w.CmdStartJob.Enabled());
  EXPECT_TRUE(w.mnuSelScanner.Enabled());
  EXPECT_TRUE(w.mnuPrintEOJ.Enabled());
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");  // the nested check opened the choice
  EXPECT_NE(ReadFile(home / ".config/FolvexScan/Scanners.ini").find("DefaultSource=Folvex Virtual Scanner"),
            std::string::npos);
  // The choice runs through mnuSelScanner_Click, which logs both its start and its end.
  const std::string log = LogText();
  EXPECT_NE(log.find("<mnuSelScanner_Click>  Start."), std::string::npos);
  EXPECT_NE(log.find("</mnuSelScanner_Click>  End."), std::string::npos);
}

// ControllableUI=0 leaves all five lists empty, the colour list keeps its design text and
// bFirstCaps stays true, yet the job can still start and no message is shown.
TEST_F(ScannerSelectionTest, ASourceWhoseDialogCannotBeHiddenGetsNoSettings) {
  WriteScannersIni(std::string(kVirtualDefault) + "[VirtualScanner]\nControllableUI=0\n");
  frmScanner& w = StartUp();

  EXPECT_FALSE(w.scannerState.bHasControllableUI);
  EXPECT_TRUE(w.scannerState.bFirstCaps);
  for (Control* list : {&w.cmbFeeder, &w.cmbDuplex, &w.cmbColor, &w.cmbResolution, &w.cmbPaper})
    EXPECT_TRUE(list->List().empty()) << list->Name();
  EXPECT_EQ(w.cmbColor.Text(), "Set Color Mode");
  EXPECT_TRUE(w.CmdStartJob.Enabled());
  EXPECT_EQ(w.lblStatus.Text(), std::string("Current Scanner: ") + kVirtual);
  EXPECT_TRUE(desktop.messages.empty());
}

// RefuseOpen=1 gives one critical message at start-up. Each later check tells it again: a duplex
// click adds one message and a colour click adds two.
TEST_F(ScannerSelectionTest, AnOpenRefusedIsToldOncePerCheck) {
  WriteScannersIni(std::string(kVirtualDefault) + "[VirtualScanner]\nRefuseOpen=1\n");
  frmScanner& w = StartUp();

  // GetCaps checked once, then stopped: a source that is not open has no hidden dialog.
  ASSERT_EQ(Messages(), std::vector<std::string>{kOpenRefused});
  EXPECT_EQ(desktop.messages[0].style, vbCritical);
  EXPECT_EQ(desktop.messages[0].title, "Error Opening Scanner Driver");
  EXPECT_EQ(w.lblStatus.Text(), std::string("Current Scanner: ") + kVirtual);
  EXPECT_TRUE(w.CmdStartJob.Enabled());

  w.cmbDuplex_Click();
  EXPECT_EQ(desktop.messages.size(), 2u);
  // The colour choice checks twice: itself and the resolution it refills.
  w.cmbColor.SetText("Scan in GrayScale");
  w.cmbColor_Click();
  EXPECT_EQ(desktop.messages.size(), 4u);
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
}

// Colour is set, and then the same source is selected again.
TEST_F(ScannerSelectionTest, SelectingAScannerReopensAndAppliesTheSettingsAgain) {
  WriteScannersIni(kVirtualDefault);
  frmScanner& w = StartUp();
  w.cmbColor.UserChoose(2);  // colour
  // The source must be at RGB before reselection, so that the value checked afterwards has to come
  // from the saved colour mode.
  ASSERT_EQ(library.TWAIN_GetPixelType(), TWPT_RGB);
  desktop.sourceAnswers = {std::string(kVirtual)};

  w.mnuSelScanner.UserClick();

  // The source was closed and opened afresh; the saved colour mode was applied to it.
  EXPECT_EQ(library.TWAIN_GetPixelType(), TWPT_RGB);
  EXPECT_EQ(w.cmbColor.Text(), "Scan in Color");
  // Colour brings back its default of 200 dpi after the reopen.
  EXPECT_EQ(w.cmbResolution.Text(), "200 dpi Resolution");
  EXPECT_FALSE(w.scannerState.bFirstCaps);
  EXPECT_TRUE(w.CmdStartJob.Enabled());
  EXPECT_TRUE(w.mnuSelScanner.Enabled());
  EXPECT_TRUE(w.Timer1.Enabled());
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  // Only one chooser list is shown, because start-up opened the default source without asking.
  EXPECT_EQ(desktop.sourceLists.size(), 1u);
}

// RTK.dll in the program folder turns on local text recognition. The language comes from
// Settings.ini, and an empty Run.000 appears in the work folder.
TEST_F(ScannerSelectionTest, TextRecognitionOnWritesTheRunMarkerAndTakesTheLanguage) {
  WriteScannersIni(kVirtualDefault);
  WriteFile(programFolder / "RTK.dll", "");  // the local OCR module: mode Local, box ticked
  WriteSettings("[SCAN]\r\nOCRLanguage=1\r\n");
  frmScanner& w = StartUp();

  EXPECT_EQ(w.lblOCR.Text(), "Text Recognition is ON/Local");
  EXPECT_EQ(w.ocrState.sOCRLanguage, "French");
  EXPECT_TRUE(fs::exists(Working() / "Run.000"));
  EXPECT_EQ(ReadFile(Working() / "Run.000"), "");
}

// Each DoEvents pass records the pointer and whether the scanner menu could be chosen.
TEST_F(ScannerSelectionTest, ListingAndOpeningKeepTheWindowRepaintingUnderTheBusyPointer) {
  WriteScannersIni(kVirtualDefault);
  struct Pass {
    MousePointer pointer;
    bool selectable;
  };
  std::vector<Pass> passes;
  // The guard skips any pass made before the window exists.
  desktop.onDoEvents = [&] {
    if (window) passes.push_back({desktop.pointer, window->mnuSelScanner.Enabled()});
  };
  window = std::make_unique<frmScanner>();
  window->Form_Load();

  // The window shown; then starting the scanner system, the status repaint, listing
  // and opening.
  ASSERT_GE(passes.size(), 5u);
  // The first pass, when the window is shown, comes before the busy pointer, so it is left out.
  passes.erase(passes.begin());
  for (const Pass& pass : passes) {
    EXPECT_EQ(pass.pointer, MousePointer::Hourglass);
    EXPECT_FALSE(pass.selectable);  // no second scanner choice in the middle of one
  }
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_TRUE(window->mnuSelScanner.Enabled());

  // A settings choice after the source was closed (as after a scan) reopens it busy.
  library.TWAIN_CloseSource();
  passes.clear();
  window->cmbDuplex.UserChoose(0);
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.front().pointer, MousePointer::Hourglass);
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_EQ(library.TWAIN_IsDuplexEnabled(), 1);
}

// While TWAIN_GetSourceList runs, every nested device call made from a repaint returns 0. After
// the hook is removed, the listed name can be read and the default source opens.
TEST_F(ScannerSelectionTest, WhileSourcesAreListedNoOtherDeviceWorkStarts) {
  WriteScannersIni(kVirtualDefault);
  ASSERT_EQ(library.TWAIN_IsAvailable(), 1);
  std::vector<int> nested;
  desktop.onDoEvents = [&] {
    // Only the first repaint makes the nested calls, so each is tried once.
    if (!nested.empty()) return;
    nested = {library.TWAIN_GetSourceList(), library.TWAIN_OpenDefaultSource(), library.TWAIN_CloseSource(),
              library.TWAIN_UnloadSourceManager()};
  };
  EXPECT_EQ(library.TWAIN_GetSourceList(), 1);
  EXPECT_EQ(nested, (std::vector<int>{0, 0, 0, 0}));
  desktop.onDoEvents = nullptr;
  EXPECT_EQ(library.TWAIN_NextSourceNameVB(), kVirtual);
  EXPECT_EQ(library.TWAIN_OpenDefaultSource(), 1);
}

}  // namespace
}  // namespace folvex::test
