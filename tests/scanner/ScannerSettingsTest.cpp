// The five scanner-settings lists and the scan options, on the virtual scanner set up
// per case through Scanners.ini, with the saved preferences of Settings.ini.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/AppTitle.h"
#include "ocr/OcrState.h"
#include "scanner/PaperSettings.h"
#include "scanner/ScannerState.h"
#include "tests/scanner/ScannerTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Messages() compares these texts in full.
const char* const kResolutionRefused =
    "The selected scanner did not accept the request for change in resolution. Try using \"Scan with Options\" "
    "instead.";
const char* const kPaperRefused =
    "The selected scanner did not accept the request for change in paper size. Try using \"Scan with Options\" "
    "instead.";

// Builds the warning shown when a resolution above 300 dpi stays set, as it does for 400 and 450
// below.
std::string Warning(int dpi) {
  return "Warning - The scanner has been set for " + std::to_string(dpi) +
         " dpi. Scanning at more that 300 dpi is not recommended because it will result in a larger file size, the "
         "scanner will run more slowly and there will be little improvement in clarity.";
}

// Adds StartOn, which starts up with chosen Scanners.ini and Settings.ini contents, and Choose,
// which picks a list entry by its text.
class ScannerSettingsTest : public StationScannerTest {
 protected:
  // Starts up on a virtual scanner of that name with these [VirtualScanner] keys and
  // this Settings.ini [SCAN] section.
  frmScanner& StartOn(const std::string& virtualKeys, const std::string& scan = "",
                      const std::string& name = "Folvex Virtual Scanner") {
    // The name is written both as the default source and as the virtual scanner's name, so it is
    // what the maker check sees.
    WriteScannersIni("[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=" + name +
                     "\n[VirtualScanner]\nName=" + name + "\n" + virtualKeys);
    // With no [SCAN] text, Settings.ini is not written here, so a file written earlier by the test
    // stays.
    if (!scan.empty()) WriteSettings("[SCAN]\r\n" + scan);
    return StartUp();
  }

  // The user's pick of an entry by its text.
  static void Choose(Control& list, const std::string& entry) {
    // An ASSERT inside this void helper returns only from the helper, so the test carries on with
    // the failure recorded.
    const auto& entries = list.List();
    const auto at = std::find(entries.begin(), entries.end(), entry);
    ASSERT_NE(at, entries.end()) << entry << " is not in " << list.Name();
    list.UserChoose(static_cast<int>(at - entries.begin()));
  }
};

// One start-up case: the source name, the resolutions it offers, the saved resolution and the
// expected scanner value, shown text, state value, marker and maker flag.
struct SavedResolutionCase {
  const char* name;
  const char* sourceName;
  const char* resolutions;
  const char* savedResolution;
  double scannerAt;
  const char* shown;
  const char* iniResolution;
  bool marker;
  bool kofax;  // black and white stays at the saved resolution
};

// Prints each case by its name in the test output.
void PrintTo(const SavedResolutionCase& c, std::ostream* out) { *out << c.name; }

class SavedResolutionTest : public ScannerSettingsTest, public ::testing::WithParamInterface<SavedResolutionCase> {};

// Black and white shows 300 dpi, except on sources by the maker whose default is 200.
TEST_P(SavedResolutionTest, BlackAndWhiteShowsTheModesDefault) {
  // For "Saved400Ordinary", the saved 400 yields the scanner at 300, "300 dpi Resolution",
  // iniResolution "300", no marker and no message. The mixed-case maker name in the second case
  // still counts.
  const SavedResolutionCase& c = GetParam();
  frmScanner& w = StartOn(std::string("Resolutions=") + c.resolutions + "\n",
                          std::string("Color=0\r\nResolution=") + c.savedResolution + "\r\n", c.sourceName);

  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), c.scannerAt);
  EXPECT_EQ(w.cmbResolution.Text(), c.shown);
  EXPECT_EQ(w.scannerState.iniResolution, c.iniResolution);
  EXPECT_EQ(w.lblRes300.Visible(), c.marker);
  // Only the maker's sources stay above 300 dpi, and are warned about it.
  EXPECT_EQ(Messages(), c.kofax ? std::vector<std::string>{Warning(400)} : std::vector<std::string>{});
  // This log line from SetResolution shows that the maker's path was taken.
  EXPECT_EQ(LogText().find("<SetResolution>  Using 'Kofax'") != std::string::npos, c.kofax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedResolutionTest,
    ::testing::Values(SavedResolutionCase{"Saved400Ordinary", "Folvex Virtual Scanner", "300,400", "400", 300,
                                          "300 dpi Resolution", "300", false, false},
                      SavedResolutionCase{"Saved400Kofax", "kOfAx Desk Scanner", "300,400", "400", 400,
                                          "400 dpi Resolution", "400", true, true},
                      // A saved 200 stays set in the scanner while the list shows 300; the scan applies 300.
                      SavedResolutionCase{"Saved200Ordinary", "Folvex Virtual Scanner", "200,300", "200", 200,
                                          "300 dpi Resolution", "200", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Outside a job, choosing colour sets RGB, saves "2", shows the mode marker, and moves both the
// list and the scanner to 200 dpi. All eleven entries stay listed.
TEST_F(ScannerSettingsTest, ColourOutsideAJobSwitchesToItsDefaultResolution) {
  frmScanner& w = StartOn("");
  Choose(w.cmbColor, "Scan in Color");

  EXPECT_EQ(library.TWAIN_GetPixelType(), TWPT_RGB);
  EXPECT_EQ(w.scannerState.iniColor, "2");
  EXPECT_TRUE(w.lblMode.Visible());
  EXPECT_EQ(w.cmbResolution.Text(), "200 dpi Resolution");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 200);
  EXPECT_EQ(w.cmbResolution.List().size(), 11u);
  EXPECT_FALSE(w.lblRes300.Visible());
}

TEST_F(ScannerSettingsTest, ColourDuringAJobLeavesTheResolutionAlone) {
  frmScanner& w = StartOn("Refuse24Bit=1\n", "Resolution=300\r\n");
  // An enabled cancel button is what marks a job as open.
  w.cmdCancelScan.SetEnabled(true);  // a job is open
  // Refuse24Bit=1 still ends at RGB without a message, and the resolution stays at the saved 300.
  Choose(w.cmbColor, "Scan in Color");

  EXPECT_EQ(library.TWAIN_GetPixelType(), TWPT_RGB);  // at 8 bits, without a word
  EXPECT_EQ(w.cmbResolution.Text(), "300 dpi Resolution");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 300);
  EXPECT_TRUE(desktop.messages.empty());
}

// A saved 1 gives grayscale and 2 gives colour, while 7 falls back to black and white. iniColor
// then holds the source's pixel type, so the 7 is not kept.
TEST_F(ScannerSettingsTest, SavedColourModesComeBackFromTheSource) {
  for (const auto& [saved, shown, marker] :
       {std::tuple{"1", "Scan in GrayScale", true}, std::tuple{"2", "Scan in Color", true},
        std::tuple{"7", "Scan in Black & White", false}}) {
    frmScanner& w = StartOn("", std::string("Color=") + saved + "\r\n");
    EXPECT_EQ(w.cmbColor.Text(), shown) << saved;
    EXPECT_EQ(w.lblMode.Visible(), marker) << saved;
    EXPECT_EQ(w.scannerState.iniColor, std::to_string(library.TWAIN_GetPixelType())) << saved;
    w.Unload();  // the next start opens the source afresh
  }
}

// At 150 dpi text recognition is turned off, its box is cleared and disabled, lblRes shows and
// txtOCR is locked. Choosing 200 dpi restores all of them without a message.
TEST_F(ScannerSettingsTest, BelowTwoHundredDpiTurnsTextRecognitionOffAndTwoHundredOn) {
  WriteFile(programFolder / "RTK.dll", "");  // local OCR: the mode is not Off
  frmScanner& w = StartOn("");
  ASSERT_EQ(w.chkOCR.Value(), 1);

  Choose(w.cmbResolution, "150 dpi Resolution");
  EXPECT_EQ(w.chkOCR.Value(), 0);
  EXPECT_FALSE(w.chkOCR.Enabled());
  EXPECT_TRUE(w.lblRes.Visible());
  EXPECT_TRUE(w.txtOCR.Locked());
  EXPECT_EQ(w.lblOCR.Text(), "Text Recognition is OFF");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 150);
  EXPECT_EQ(w.scannerState.iniResolution, "150");
  EXPECT_TRUE(w.lblRes300.Visible());

  Choose(w.cmbResolution, "200 dpi Resolution");
  EXPECT_EQ(w.chkOCR.Value(), 1);
  EXPECT_TRUE(w.chkOCR.Enabled());
  EXPECT_FALSE(w.lblRes.Visible());
  EXPECT_EQ(w.lblOCR.Text(), "Text Recognition is ON/Local");
  EXPECT_TRUE(desktop.messages.empty());
}

// A refused 450 gives the critical "Scanner Error" first and then the over-300 warning.
// iniResolution keeps 450 while the scanner stays at 300.
TEST_F(ScannerSettingsTest, ARefusedResolutionIsToldAndStillSaved) {
  frmScanner& w = StartOn("RefuseResolutions=450\n", "Resolution=300\r\n");
  Choose(w.cmbResolution, "450 dpi Resolution");

  EXPECT_EQ(Messages(), (std::vector<std::string>{kResolutionRefused, Warning(450)}));
  EXPECT_EQ(desktop.messages[0].style, vbCritical);
  EXPECT_EQ(desktop.messages[0].title, "Scanner Error");
  EXPECT_EQ(desktop.messages[1].title, base::kAppTitle);
  EXPECT_EQ(w.scannerState.iniResolution, "450");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 300);
}

// With Resolutions=0 the list stays empty but the text still shows 300 dpi.
TEST_F(ScannerSettingsTest, WithoutAResolutionCapabilityTheModesDefaultIsShownAlone) {
  frmScanner& w = StartOn("Resolutions=0\n");
  EXPECT_TRUE(w.cmbResolution.List().empty());
  EXPECT_EQ(w.cmbResolution.Text(), "300 dpi Resolution");
}

// Seven sizes are offered in the source's own order, and the list sorts them by their shown text.
TEST_F(ScannerSettingsTest, PaperSizesAreListedAlphabeticallyWhateverTheSourcesOrder) {
  frmScanner& w = StartOn("PaperSizes=15,3,13,1,11,4,10\n");
  EXPECT_EQ(w.cmbPaper.List(),
            (std::vector<std::string>{"Paper Size: A3", "Paper Size: A4", "Paper Size: A6", "Paper Size: C5",
                                      "Paper Size: US Executive", "Paper Size: US Legal", "Paper Size: US Letter"}));
}

// A saved 4 shows US Legal, shows lblLetter and enables AutoTrim. Choosing A4 saves "1", hides the
// marker and disables the box but leaves its value.
TEST_F(ScannerSettingsTest, SavedPaperSizeIsAppliedAndMarked) {
  frmScanner& w = StartOn("", "PaperSize=4\r\n");
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Legal");
  EXPECT_EQ(w.scannerState.iniPaperSize, "4");
  EXPECT_TRUE(w.lblLetter.Visible());
  EXPECT_TRUE(w.chkAutoTrim.Enabled());

  // A4 needs no marker and no legal trimming; a checked trim box stays checked.
  w.chkAutoTrim.SetValue(1);
  Choose(w.cmbPaper, "Paper Size: A4");
  EXPECT_EQ(w.scannerState.iniPaperSize, "1");
  EXPECT_FALSE(w.lblLetter.Visible());
  EXPECT_FALSE(w.chkAutoTrim.Enabled());
  EXPECT_EQ(w.chkAutoTrim.Value(), 1);
}

// A refused A3 gives a critical message and sets the state to "0", but the text keeps A3 until the
// list is filled again, which then shows US Letter with "3".
TEST_F(ScannerSettingsTest, ARefusedSizeFallsBackToUsLetterAtTheNextFill) {
  frmScanner& w = StartOn("RefusePaperSizes=11\n");
  Choose(w.cmbPaper, "Paper Size: A3");

  EXPECT_EQ(Messages(), std::vector<std::string>{kPaperRefused});
  EXPECT_EQ(desktop.messages[0].style, vbCritical);
  EXPECT_EQ(desktop.messages[0].title, "Scanner Error");
  EXPECT_EQ(w.scannerState.iniPaperSize, "0");
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: A3");

  scanner::SetPaperSize(w);  // as the scan does before scanning
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");
  EXPECT_EQ(w.scannerState.iniPaperSize, "3");
}

// A saved size that is refused at start-up gives no message; the list shows the source's current
// size, US Letter, saved as "3".
TEST_F(ScannerSettingsTest, ASavedSizeTheSourceRefusesShowsItsCurrentSize) {
  frmScanner& w = StartOn("RefusePaperSizes=11\n", "PaperSize=11\r\n");
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");
  EXPECT_EQ(w.scannerState.iniPaperSize, "3");
  EXPECT_TRUE(desktop.messages.empty());
}

// With no sizes offered, the list shows Unavailable and is disabled, the state is empty and no
// marker shows.
TEST_F(ScannerSettingsTest, ASourceWithoutPaperSizes) {
  frmScanner& w = StartOn("PaperSizes=0\n");
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: Unavailable");
  EXPECT_FALSE(w.cmbPaper.Enabled());
  EXPECT_EQ(w.scannerState.iniPaperSize, "");
  EXPECT_FALSE(w.lblLetter.Visible());
}

// A saved duplex of 1 still starts OFF; choosing an entry sets the source, the marker and the
// state.
TEST_F(ScannerSettingsTest, DuplexComesUpOffWhateverWasSaved) {
  frmScanner& w = StartOn("", "Duplex=1\r\n");
  EXPECT_EQ(w.cmbDuplex.Text(), "Duplex OFF");
  EXPECT_FALSE(w.lblDupON.Visible());

  Choose(w.cmbDuplex, "Duplex ON");
  EXPECT_EQ(library.TWAIN_IsDuplexEnabled(), 1);
  EXPECT_TRUE(w.lblDupON.Visible());
  EXPECT_EQ(w.scannerState.iniDuplex, "1");
  Choose(w.cmbDuplex, "Duplex OFF");
  EXPECT_EQ(library.TWAIN_IsDuplexEnabled(), 0);
  EXPECT_FALSE(w.lblDupON.Visible());
  EXPECT_EQ(w.scannerState.iniDuplex, "0");
}

// A refused ON puts the list back to OFF and the state to "0", with no message.
TEST_F(ScannerSettingsTest, RefusedDuplexShowsOffWithoutAWord) {
  frmScanner& w = StartOn("RefuseDuplex=1\n");
  Choose(w.cmbDuplex, "Duplex ON");
  EXPECT_EQ(w.cmbDuplex.Text(), "Duplex OFF");
  EXPECT_EQ(w.scannerState.iniDuplex, "0");
  EXPECT_TRUE(desktop.messages.empty());
}

// A source without duplex shows "Duplex is not available" and disables the list.
TEST_F(ScannerSettingsTest, WithoutDuplexTheListSaysSo) {
  frmScanner& w = StartOn("Duplex=0\n");
  EXPECT_EQ(w.cmbDuplex.Text(), "Duplex is not available");
  EXPECT_FALSE(w.cmbDuplex.Enabled());
}

// With both sources present the saved choice is used. Without a flatbed the feeder is forced,
// without a feeder the flatbed is forced even over a saved 1, and with neither the list shows
// Default Source and is disabled.
TEST_F(ScannerSettingsTest, PaperSourceFollowsTheSavedChoiceAndTheSource) {
  struct Case {
    const char* keys;
    const char* saved;
    const char* shown;
    bool enabled;
    int feederSelected;
  };
  for (const Case& c : {Case{"", "PaperSource=1\r\n", "Scan from SheetFeeder", true, 1},
                        Case{"", "PaperSource=0\r\n", "Scan from FlatBed", true, 0},
                        Case{"Flatbed=0\n", "", "Scan from SheetFeeder", true, 1},
                        Case{"Feeder=0\n", "PaperSource=1\r\n", "Scan from FlatBed", true, 0},
                        Case{"Feeder=0\nFlatbed=0\n", "", "Scan from Default Source", false, 0}}) {
    frmScanner& w = StartOn(c.keys, c.saved);
    EXPECT_EQ(w.cmbFeeder.Text(), c.shown) << c.keys << c.saved;
    EXPECT_EQ(w.cmbFeeder.Enabled(), c.enabled) << c.keys << c.saved;
    EXPECT_EQ(library.TWAIN_IsFeederSelected(), c.feederSelected) << c.keys << c.saved;
    // Unloading lets the next StartOn open the source afresh.
    w.Unload();
  }
}

// Choosing the feeder selects it and refills the paper sizes, showing US Letter; choosing "Scan
// from Flatbed" deselects it again.
TEST_F(ScannerSettingsTest, ChoosingThePaperSourceSelectsItAndRefillsTheSizes) {
  frmScanner& w = StartOn("");
  Choose(w.cmbFeeder, "Scan from SheetFeeder");
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 1);
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");
  Choose(w.cmbFeeder, "Scan from Flatbed");
  EXPECT_EQ(library.TWAIN_IsFeederSelected(), 0);
}

// The options box toggles bScanWithOptions, the two languages clear each other, and the two
// trimming boxes do not.
TEST_F(ScannerSettingsTest, TheScanOptionsSetTheirFields) {
  frmScanner& w = StartOn("");
  w.chkScanOptions.UserClick();
  EXPECT_TRUE(w.scannerState.bScanWithOptions);
  w.chkScanOptions.UserClick();
  EXPECT_FALSE(w.scannerState.bScanWithOptions);

  w.optFrench.UserClick();
  EXPECT_EQ(w.ocrState.sOCRLanguage, "French");
  EXPECT_EQ(w.optEnglish.Value(), 0);
  w.optEnglish.UserClick();
  EXPECT_EQ(w.ocrState.sOCRLanguage, "English");
  EXPECT_EQ(w.optFrench.Value(), 0);

  // The trimming boxes do not clear each other.
  w.chkTrimToSize.UserClick();
  w.chkAutoTrim.UserClick();
  EXPECT_EQ(w.chkTrimToSize.Value(), 1);
  EXPECT_EQ(w.chkAutoTrim.Value(), 1);
}

TEST_F(ScannerSettingsTest, ScanWithOptionsIsClearedAtEveryStart) {
  // An empty [SCAN] section is written once; the later starts write no Settings.ini, so this file
  // stays the same across both starts.
  WriteSettings("[SCAN]\r\n");
  frmScanner& w = StartOn("");
  w.chkScanOptions.UserClick();
  w.Unload();
  frmScanner& again = StartOn("");
  // The box ticked before the unload comes back cleared.
  EXPECT_EQ(again.chkScanOptions.Value(), 0);
  EXPECT_FALSE(again.scannerState.bScanWithOptions);
}

}  // namespace
}  // namespace folvex::test
