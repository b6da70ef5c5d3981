// The scanner preferences in Settings.ini: read at start-up into the scanner's state
// with their fixed widths and defaults, written back at shutdown in a fixed order
// without disturbing the lines the station does not own.
#include <gtest/gtest.h>

#include "diagnostics/ErrorReport.h"
#include "ocr/OcrState.h"
#include "scanner/ScannerState.h"
#include "settings/StationFolders.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

class ScannerPreferencesTest : public StationTest {
 protected:
  ScannerPreferencesTest() {
    // The path must be set before GetIniFileSettings runs, because the settings file path is built
    // from it: the first test expects sIniFilePath to equal work/Settings.ini.
    window.folders.sTempSettingsPath = Working().string();
    fs::create_directories(Working());
    // The log is started here so that each value GetIniFileSettings reads leaves a line for Logged
    // to find.
    DebugLogInitialize();
  }

  fs::path Working() const { return root / "work"; }
  fs::path Settings() const { return Working() / "Settings.ini"; }
  // Reads the whole debug log, using the folder and file name that the log itself reports.
  std::string Log() const {
    return ReadFile(diagnostics::DebugLog()->Path() + "/" + diagnostics::DebugLog()->FileName());
  }
  // Only lines under the <GetIniFileSettings> tag with its two-space separator match, so a check
  // such as "iniPaperSize=3" needs that exact traced value.
  bool Logged(const std::string& text) const {
    return Log().find("<GetIniFileSettings>  " + text) != std::string::npos;
  }

  frmScanner window;
};

// With no Settings.ini, each preference takes its default: English, the three boxes cleared, paper
// size 3, duplex and colour 0, resolution 200 and an empty feeder.
TEST_F(ScannerPreferencesTest, WithoutSettingsIniEveryValueTakesItsDefault) {
  window.GetIniFileSettings();

  EXPECT_EQ(window.scannerState.sIniFilePath, Settings().string());
  EXPECT_EQ(window.optEnglish.Value(), 1);
  EXPECT_EQ(window.ocrState.sOCRLanguage, "English");
  for (Control* box : {&window.chkTrimToSize, &window.chkPreviewer, &window.chkRequestName})
    EXPECT_EQ(box->Value(), 0) << box->Name();
  EXPECT_EQ(window.scannerState.iniPaperSize, "3");
  EXPECT_EQ(window.scannerState.iniDuplex, "0");
  EXPECT_EQ(window.scannerState.iniColor, "0");
  EXPECT_EQ(window.scannerState.iniResolution, "200");
  // The feeder is read as an empty string, yet the log below shows iniFeeder=0, so the logged
  // value is not the stored string itself.
  EXPECT_EQ(window.scannerState.iniFeeder, "");
  // The language is logged as its number followed by its name, for example "0   English".
  for (const char* line :
       {"sIniFilePath='", "iniOCRLanguage=0   English", "iniTrimToSize=0", "iniPreviewer=0", "iniRequestName=0",
        "iniPaperSize=3", "iniDuplex=0", "iniColor=0", "iniResolution=200", "iniFeeder=0"})
    EXPECT_TRUE(Logged(line)) << line;
  EXPECT_FALSE(fs::exists(Settings()));  // reading never creates the file
}

// Each value is cut to its field width: "12" in the one-character TrimToSize field reads 1, and
// the spaces after PaperSize=11 are dropped, which leaves "11".
TEST_F(ScannerPreferencesTest, ValuesAreReadWithinTheirWidths) {
  WriteFile(Settings(),
            "[SCAN]\r\nOCRLanguage=1\r\nTrimToSize=12\r\nPreviewer=1\r\nRequestName=0\r\nPaperSize=11   \r\n"
            "Duplex=1\r\nColor=2\r\nResolution=400\r\nPaperSource=1\r\n");
  window.GetIniFileSettings();

  EXPECT_EQ(window.optFrench.Value(), 1);
  EXPECT_EQ(window.optEnglish.Value(), 0);
  EXPECT_EQ(window.ocrState.sOCRLanguage, "French");
  EXPECT_EQ(window.chkTrimToSize.Value(), 1);  // "12" in a one-character field reads 1
  EXPECT_EQ(window.chkPreviewer.Value(), 1);
  EXPECT_EQ(window.chkRequestName.Value(), 0);
  EXPECT_EQ(window.scannerState.iniPaperSize, "11");
  EXPECT_EQ(window.scannerState.iniDuplex, "1");
  EXPECT_EQ(window.scannerState.iniColor, "2");
  EXPECT_EQ(window.scannerState.iniResolution, "400");
  EXPECT_EQ(window.scannerState.iniFeeder, "1");
  EXPECT_TRUE(Logged("iniOCRLanguage=1   French"));
  EXPECT_TRUE(Logged("iniTrimToSize=1"));
  EXPECT_TRUE(Logged("iniPaperSize=11"));
}

// The value is first cut to five characters and then checked. "-5", "abc" and "0" fall back to
// 200, "123456" becomes "12345", and "300 dpi" keeps "300 d", so text that starts with a positive
// number passes unchanged.
TEST_F(ScannerPreferencesTest, ResolutionReadsAsANumberOfAtMostFiveCharacters) {
  for (const auto& [stored, read] : {std::pair{"-5", "200"}, std::pair{"abc", "200"}, std::pair{"0", "200"},
                                     std::pair{"123456", "12345"}, std::pair{"300 dpi", "300 d"}}) {
    WriteFile(Settings(), std::string("[SCAN]\r\nResolution=") + stored + "\r\n");
    // The same window reads the file again on each pass, so each case overwrites the value it
    // checks.
    window.GetIniFileSettings();
    EXPECT_EQ(window.scannerState.iniResolution, read) << stored;
  }
}

// Only 1 selects French. A stored 2 reads as English and is saved back as 0, so a 2 does not
// survive one read-and-save cycle.
TEST_F(ScannerPreferencesTest, OcrLanguageTwoIsEnglishAndIsWrittenBackAsZero) {
  for (const auto& [stored, french, written] :
       {std::tuple{"1", true, "OCRLanguage=1"}, std::tuple{"2", false, "OCRLanguage=0"}}) {
    WriteFile(Settings(), std::string("[SCAN]\r\nOCRLanguage=") + stored + "\r\n");
    window.GetIniFileSettings();
    EXPECT_EQ(window.optFrench.Value() == 1, french) << stored;
    window.SaveIniSettings();
    EXPECT_NE(ReadFile(Settings()).find(std::string(written) + "\r\n"), std::string::npos) << stored;
  }
}

// The save writes a fixed order of eleven keys under [SCAN] with CRLF endings. "scan from
// sheetfeeder" gives PaperSource=1 whatever its case, "Duplex OFF" gives Duplex=0 and "300 dpi
// Resolution" gives Resolution=300, while PaperSize and Color come straight from the state
// strings.
TEST_F(ScannerPreferencesTest, ANewFileGetsTheElevenKeysInOrder) {
  window.GetIniFileSettings();
  window.chkAutoTrim.SetValue(1);
  window.chkAutoRotate.SetValue(1);
  window.cmbFeeder.SetText("scan from sheetfeeder");
  window.cmbDuplex.SetText("Duplex OFF");
  window.cmbResolution.SetText("300 dpi Resolution");
  window.scannerState.iniPaperSize = "4";
  window.scannerState.iniColor = "2";
  window.SaveIniSettings();

  EXPECT_EQ(ReadFile(Settings()),
            "[SCAN]\r\nOCRLanguage=0\r\nAutoTrim=1\r\nTrimToSize=0\r\nAutoRotate=1\r\nPreviewer=0\r\n"
            "RequestName=0\r\nPaperSource=1\r\nDuplex=0\r\nResolution=300\r\nPaperSize=4\r\nColor=2\r\n");
}

// AutoTrim and AutoRotate are saved from their boxes but are not read, so a stored 1 becomes 0
// after one start and save.
TEST_F(ScannerPreferencesTest, AutoTrimAndAutoRotateAreWrittenButNotReadBack) {
  WriteFile(Settings(), "[SCAN]\r\nAutoTrim=1\r\nAutoRotate=1\r\n");
  window.GetIniFileSettings();
  EXPECT_EQ(window.chkAutoTrim.Value(), 0);
  EXPECT_EQ(window.chkAutoRotate.Value(), 0);
  window.SaveIniSettings();
  const std::string written = ReadFile(Settings());
  EXPECT_NE(written.find("AutoTrim=0\r\n"), std::string::npos);
  EXPECT_NE(written.find("AutoRotate=0\r\n"), std::string::npos);
}

// The list text is used only when it starts with a positive number. "Set Resolution", an empty
// text, "0 dpi" and "-100 dpi" all keep the 250 that was read from the file.
TEST_F(ScannerPreferencesTest, AResolutionListWithoutANumberLeavesTheSavedResolution) {
  WriteFile(Settings(), "[SCAN]\r\nResolution=250\r\n");
  window.GetIniFileSettings();
  for (const char* shown : {"Set Resolution", "", "0 dpi Resolution", "-100 dpi Resolution"}) {
    window.cmbResolution.SetText(shown);
    window.SaveIniSettings();
    EXPECT_NE(ReadFile(Settings()).find("Resolution=250\r\n"), std::string::npos) << shown;
  }
}

// The section and key names match whatever their case and spacing. Lines outside [scan], and the
// comment and unknown key inside it, are kept exactly, including the LF-only line and the missing
// final newline.
TEST_F(ScannerPreferencesTest, AHandEditedFileKeepsEveryLineItDoesNotOwn) {
  const std::string before =
      "; written by hand\r\n"
      "[Other]\r\n"
      "Color=9\r\n"
      "\r\n"
      "[scan]\r\n"
      "  ocrlanguage = 1 \r\n"
      "; keep this comment\r\n"
      "Extra = yes\r\n"
      "RESOLUTION=150\n"
      "\r\n"
      "[Tail]\r\n"
      "x=1";
  WriteFile(Settings(), before);
  // "  ocrlanguage = 1 " still reads as French despite its spaces and lower case.
  window.GetIniFileSettings();
  EXPECT_EQ(window.ocrState.sOCRLanguage, "French");
  // The replaced key keeps the file's spelling "ocrlanguage" but loses its spaces. The added keys
  // go before the blank line that ends the section, and Color=9 under [Other] is left alone while
  // [scan] gets Color=0.
  window.SaveIniSettings();

  // The owned keys are replaced where they stand or added at the end of the section;
  // the resolution, paper source and duplex are left as they were (no scanner filled
  // their lists).
  EXPECT_EQ(ReadFile(Settings()),
            "; written by hand\r\n"
            "[Other]\r\n"
            "Color=9\r\n"
            "\r\n"
            "[scan]\r\n"
            "ocrlanguage=1\r\n"
            "; keep this comment\r\n"
            "Extra = yes\r\n"
            "RESOLUTION=150\n"
            "AutoTrim=0\r\nTrimToSize=0\r\nAutoRotate=0\r\nPreviewer=0\r\nRequestName=0\r\nPaperSize=3\r\n"
            "Color=0\r\n"
            "\r\n"
            "[Tail]\r\n"
            "x=1");
}

// A scanner unplugged at start leaves the lists with their design texts (or empty when
// it went away while they were filled): the saved paper source and duplex stay. Lists
// that a scanner filled are written, even when it has no feeder or no duplex.
TEST_F(ScannerPreferencesTest, PaperSourceAndDuplexNotShownKeepTheirSavedValues) {
  // Both keys are stored as 1, so any 0 in the result must come from a list text.
  const std::string saved = "[SCAN]\r\nPaperSource=1\r\nDuplex=1\r\n";
  struct Case {
    const char* feeder;
    const char* duplex;
    const char* paperSource;
    const char* duplexValue;
  };
  // Each row gives the feeder text, the duplex text and the PaperSource and Duplex expected.
  // Design and empty texts keep 1; "Scan from FlatBed", "Scan from Default Source", "duplex off"
  // (any case) and "Duplex is not available" write 0.
  for (const Case& c : std::vector<Case>{
           {"Set Paper Source", "Set Duplex", "1", "1"},
           {"", "", "1", "1"},
           {"Scan from FlatBed", "Duplex OFF", "0", "0"},
           {"Scan from Default Source", "Duplex is not available", "0", "0"},
           {"Scan from SheetFeeder", "", "1", "1"},
           {"", "duplex off", "1", "0"},
       }) {
    WriteFile(Settings(), saved);
    // A fresh window per case keeps one case's list texts from reaching the next, and it needs the
    // folder set again because it is not the fixture's window.
    frmScanner station;
    station.folders.sTempSettingsPath = Working().string();
    station.GetIniFileSettings();
    station.cmbFeeder.SetText(c.feeder);
    station.cmbDuplex.SetText(c.duplex);
    station.SaveIniSettings();
    const std::string written = ReadFile(Settings());
    const std::string shown = std::string("'") + c.feeder + "' / '" + c.duplex + "'";
    EXPECT_NE(written.find(std::string("PaperSource=") + c.paperSource + "\r\n"), std::string::npos) << shown;
    EXPECT_NE(written.find(std::string("Duplex=") + c.duplexValue + "\r\n"), std::string::npos) << shown;
  }
}

// Without GetIniFileSettings the file path is still empty. The current directory is moved to root
// so that a write to a relative path would show up there.
TEST_F(ScannerPreferencesTest, BeforeTheFileIsNamedTheWritesReachNoFile) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root);
  window.SaveIniSettings();
  fs::current_path(cwd);
  EXPECT_TRUE(window.scannerState.sIniFilePath.empty());
  EXPECT_FALSE(fs::exists(Settings()));
  EXPECT_FALSE(fs::exists(root / "Settings.ini"));
  // An empty work folder proves that no file of any name was written.
  EXPECT_TRUE(fs::is_empty(Working()));
}

}  // namespace
}  // namespace folvex::test
