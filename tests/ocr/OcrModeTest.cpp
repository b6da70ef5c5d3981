// The OCR mode chosen at start-up, the OCR display of the check box, and the choice of
// the remote OCR watch folder from the server's list.
#include <gtest/gtest.h>

#include <map>

#include "diagnostics/ErrorReport.h"
#include "ocr/OcrState.h"
#include "ocr/WatchPath.h"
#include "settings/StationFolders.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Text txtOCR must show, locked and visible, when no OCR is found.
const char* const kNotInstalled =
    "The OCR Module is not installed on this computer. Scanned pages will not be searchable. The Auto-Rotate and "
    "Scan Page Separator functions will not work.";

// Points the server path under root and starts the debug log, so Log() can read what ChooseOcrMode
// writes.
class OcrModeTest : public StationTest {
 protected:
  OcrModeTest() {
    window.folders.sServerPath = (root / "server").string();
    DebugLogInitialize();
  }

  // Reads the whole debug log from the path and file name it reports.
  std::string Log() const {
    return ReadFile(diagnostics::DebugLog()->Path() + "/" + diagnostics::DebugLog()->FileName());
  }
  // Creates the folder under root, so it counts as existing, and returns its path.
  std::string Folder(const std::string& name) {
    fs::create_directories(root / name);
    return (root / name).string();
  }
  // The server's watch list that CheckWatchpath reads.
  void WriteWatchPath(const std::string& text) { WriteFile(root / "server/Manager/WatchPath.txt", text); }

  frmScanner window;
};

// No RTK.dll, no remote scan path and no watch list: mode Off, box ticked but disabled, related
// controls disabled, and one log line each from chkOCR_Click and Form_Load.
TEST_F(OcrModeTest, WithoutAnyOcrTheModeIsOffAndTheBoxTickedButDisabled) {
  window.ChooseOcrMode();

  EXPECT_EQ(window.ocrState.sOCRMode, ocr::OcrMode::Off);
  EXPECT_EQ(window.chkOCR.Value(), 1);
  EXPECT_FALSE(window.chkOCR.Enabled());
  EXPECT_EQ(window.txtOCR.Text(), kNotInstalled);
  EXPECT_TRUE(window.txtOCR.Visible());
  EXPECT_TRUE(window.txtOCR.Locked());
  for (Control* control : {&window.chkAutoRotate, &window.optEnglish, &window.optFrench})
    EXPECT_FALSE(control->Enabled()) << control->Name();
  EXPECT_EQ(window.lblOCR.Text(), "Text Recognition is Off");
  EXPECT_TRUE(window.lblOCR.Bold());
  const std::string log = Log();
  EXPECT_NE(log.find("<chkOCR_Click>  sOCRMode='Off'   chkOCR.Value=1"), std::string::npos);
  EXPECT_NE(log.find("<Form_Load>  sOCRMode='Off'   chkOCR.Value=1"), std::string::npos);
}

// RTK.dll in the program folder gives Local mode; sWatchPath left empty shows the watch list was
// never read.
TEST_F(OcrModeTest, TheOcrModuleMakesTheModeLocalAndTicksTheBox) {
  WriteFile(programFolder / "RTK.dll", "");
  WriteWatchPath(Folder("watch") + ";0\r\n");  // a watch folder does not count then
  window.ChooseOcrMode();

  EXPECT_EQ(window.ocrState.sOCRMode, ocr::OcrMode::Local);
  EXPECT_EQ(window.chkOCR.Value(), 1);
  EXPECT_TRUE(window.chkOCR.Enabled());
  EXPECT_EQ(window.chkAutoRotate.Value(), 1);
  EXPECT_TRUE(window.txtOCR.Visible());
  EXPECT_TRUE(window.optFrench.Enabled());
  EXPECT_EQ(window.lblOCR.Text(), "Text Recognition is ON/Local");
  EXPECT_FALSE(window.lblOCR.Bold());
  EXPECT_EQ(window.ocrState.sWatchPath, "");  // the list was not looked at
  EXPECT_NE(Log().find("<Form_Load>  sOCRMode='Local'   chkOCR.Value=1"), std::string::npos);
}

// A remote scan path wins over RTK.dll even when the folder does not exist.
TEST_F(OcrModeTest, ARemoteScanPathMakesTheModeRemoteEvenWithTheOcrModule) {
  WriteFile(programFolder / "RTK.dll", "");
  window.folders.sRemoteScanPath = (root / "not-there").string();  // only the text counts
  window.ChooseOcrMode();
  EXPECT_EQ(window.ocrState.sOCRMode, ocr::OcrMode::Remote);
  EXPECT_EQ(window.chkOCR.Value(), 1);
  EXPECT_EQ(window.lblOCR.Text(), "Text Recognition is ON/Remote");
}

// A watch folder alone gives Remote mode with the box unticked, and clears and disables
// chkAutoRotate; one user click ticks it and enables those controls again.
TEST_F(OcrModeTest, AWatchFolderAloneMakesTheModeRemoteWithTheBoxUnticked) {
  WriteWatchPath(Folder("watch") + ";3\r\n");
  window.chkAutoRotate.SetValue(1);
  window.ChooseOcrMode();

  EXPECT_EQ(window.ocrState.sOCRMode, ocr::OcrMode::Remote);
  EXPECT_EQ(window.chkOCR.Value(), 0);
  EXPECT_TRUE(window.chkOCR.Enabled());
  EXPECT_EQ(window.lblOCR.Text(), "Text Recognition is OFF");
  EXPECT_TRUE(window.lblOCR.Bold());
  EXPECT_FALSE(window.txtOCR.Visible());
  EXPECT_EQ(window.chkAutoRotate.Value(), 0);
  EXPECT_FALSE(window.chkAutoRotate.Enabled());
  EXPECT_FALSE(window.optEnglish.Enabled());
  EXPECT_NE(Log().find("<Form_Load>  sOCRMode='Remote'   chkOCR.Value=0"), std::string::npos);

  window.chkOCR.UserClick();
  EXPECT_EQ(window.lblOCR.Text(), "Text Recognition is ON/Remote");
  EXPECT_EQ(window.chkAutoRotate.Value(), 1);
  EXPECT_TRUE(window.optEnglish.Enabled());
  EXPECT_TRUE(window.txtOCR.Visible());
}

// pages is the nPagesInQueue expected after the call; remote also sets sRemoteScanPath to the
// folder R.
struct WatchCase {
  const char* name;
  // The list, with {A}, {B} for existing folders and {X} for a missing one.
  const char* list;
  const char* chosen;  // "A", "B", "R" (the remote scan path) or "" for none
  int32_t pages;
  bool remote = false;
};

// Makes gtest print the case by its name.
void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class WatchPathTest : public OcrModeTest, public ::testing::WithParamInterface<WatchCase> {};

// Tokens in the list are replaced by real paths, "none" writes no file, and nPagesInQueue starts
// at 7 so a case that never sets it expects 7.
TEST_P(WatchPathTest, ChoosesTheShortestQueue) {
  const WatchCase& c = GetParam();
  const std::map<std::string, std::string> folders = {
      {"{A}", Folder("ocrA")}, {"{B}", Folder("ocrB")}, {"{X}", (root / "missing").string()}, {"R", Folder("remote")}};
  std::string list = c.list;
  for (const auto& [token, path] : folders)
    for (size_t at; (at = list.find(token)) != std::string::npos;) list.replace(at, token.size(), path);
  if (list != "none") WriteWatchPath(list);
  if (c.remote) window.folders.sRemoteScanPath = folders.at("R");
  window.ocrState.nPagesInQueue = 7;

  const bool found = ocr::CheckWatchpath(window.ocrState, window.folders);

  // 'R' maps to the key "R" and a letter such as 'A' to "{A}"; an empty chosen expects no watch
  // path and a false result.
  const std::string chosen = *c.chosen ? folders.at(*c.chosen == 'R' ? "R" : std::string("{") + c.chosen + "}") : "";
  EXPECT_EQ(window.ocrState.sWatchPath, chosen);
  EXPECT_EQ(found, !chosen.empty());
  EXPECT_EQ(window.ocrState.nPagesInQueue, c.pages);
}

// Worked cases: "{A};20" against "{B};100" picks A with 20, so counts compare as numbers, not
// text; "0130" against "0120" picks B with 120; "{B};10" then an unterminated "{A};9" picks B,
// since the last line is not read; with the remote scan path set, R is chosen while pages still
// take 1 from the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchPathTest,
    ::testing::Values(WatchCase{"CountsCompareAsNumbers", "{A};20\r\n{B};100\r\n", "A", 20},
                      WatchCase{"AHundredIsMoreThanTwenty", "{A};100\r\n{B};20\r\n", "B", 20},
                      WatchCase{"WithoutTheFinalLineEndTheLastLineIsNotRead", "{B};10\r\n{A};9", "B", 10},
                      WatchCase{"EqualLengthsCompareByValue", "{A};0130\r\n{B};0120\r\n", "B", 120},
                      WatchCase{"OfEqualCountsTheLaterWins", "{A};5;x\r\n{B};5;y\r\n", "B", 5},
                      WatchCase{"AMissingFolderIsSkipped", "{X};0\r\n{A};4\r\n", "A", 4},
                      WatchCase{"ALineWithoutACountIsTakenAndKeepsTheBest", "{A};3\r\n{B}\r\n", "B", 3},
                      WatchCase{"OnlyAFolderWithoutACount", "{A}\r\n", "A", 999999},
                      WatchCase{"EmptyLinesChangeNothing", "\r\n{A};2\r\n\r\n", "A", 2},
                      WatchCase{"ACountThatIsNoNumberKeepsThePagesInQueue", "{A};-\r\n", "A", 7},
                      WatchCase{"TheRemoteScanPathWins", "{A};1\r\n", "R", 1, true},
                      WatchCase{"NoFileAndNoRemoteScanPath", "none", "", 999999}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::test
