// Names of a job's documents: GetJobName, getUniqueFileName and typed titles as file names.
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/ErrorReport.h"
#include "jobs/JobNames.h"
#include "jobs/ScanJob.h"
#include "settings/StationFolders.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Each test works in an "inbox" folder under the StationTest root, made by the constructor. Files
// puts a one-byte file ("x") there for every name, because only the names take part.
class JobNamesTest : public StationTest {
 protected:
  fs::path folder = root / "inbox";
  JobNamesTest() { fs::create_directories(folder); }
  void Files(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFile(folder / name, "x");
  }
};

// The cases trace the rules of the scan. The prefix matches in any case. Every leading digit
// counts, so "Scanner-3b" counts as 3 and gives 4. Leading zeros are dropped, so 0099 beats 98 and
// gives 100. Twenty nines still go up by one, past any machine integer. A name with no digits
// after "Scanner-" counts for nothing.
TEST_F(JobNamesTest, GetJobNameTakesTheNumberAfterTheHighestScannerNumber) {
  struct Case {
    std::vector<std::string> files;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {{"Scanner-1.pdf", "scanner-7.PDF", "Report.pdf"}, "Scanner-8.pdf"},
           {{"Report.pdf"}, "Scanner-1.pdf"},
           {{}, "Scanner-1.pdf"},
           {{"Scanner-12345.pdf"}, "Scanner-12346.pdf"},  // every digit is read
           {{"Scanner-9999.pdf", "Scanner-10000.pdf"}, "Scanner-10001.pdf"},
           {{"Scanner-0099.pdf", "Scanner-98.pdf"}, "Scanner-100.pdf"},
           {{"Scanner-99999999999999999999.pdf"}, "Scanner-100000000000000000000.pdf"},
           {{"Scanner-12.tif"}, "Scanner-13.pdf"},  // the extension plays no part
           {{"Scanner-3b.pdf", "Scanner-x.pdf", "Scanner"}, "Scanner-4.pdf"},
           {{"SCANNER-9"}, "Scanner-10.pdf"},
       }) {
    // Each case starts from an empty folder, so files from the case before cannot raise the
    // highest number.
    fs::remove_all(folder);
    fs::create_directories(folder);
    Files(c.files);
    // A fresh window for each case, so no job name from the case before carries over.
    frmScanner window;
    window.folders.sTargetPath = folder.string();
    jobs::GetJobName(window);
    EXPECT_EQ(window.scanJob.sJobName.PdfFile(), c.expected) << testing::PrintToString(c.files);
  }
}

// A folder named Scanner-40.pdf is skipped; only the file Scanner-2.pdf counts, giving 3.
TEST_F(JobNamesTest, GetJobNameCountsFilesOnlyNotFolders) {
  fs::create_directories(folder / "Scanner-40.pdf");
  Files({"Scanner-2.pdf"});
  frmScanner window;
  window.folders.sTargetPath = folder.string();
  jobs::GetJobName(window);
  EXPECT_EQ(window.scanJob.sJobName.PdfFile(), "Scanner-3.pdf");
}

// A missing target folder leaves GetJobName with error 76. Its single fatal box names the
// subroutine, then the window unloads and the program ends.
TEST_F(JobNamesTest, GetJobNameOnAMissingFolderEndsTheProgramWithItsFatalBox) {
  frmScanner window;
  window.folders.sTargetPath = (root / "missing").string();
  // The temp and error folders point inside the test root, so the fatal path's handling of them
  // can be checked there.
  window.folders.sTempPath = (root / "ScanTemp").string();
  window.folders.sErrorPath = (root / "ScanErrors").string();
  jobs::GetJobName(window);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "FolvexScan Error");
  EXPECT_NE(desktop.messages[0].text.find("\r\n\r\nThe error occurred in subroutine: GetJobName\r\n"
                                          "The error reported is: 76 - Path not found"),
            std::string::npos);
  EXPECT_TRUE(window.Unloaded());
  EXPECT_TRUE(desktop.ended);
  EXPECT_FALSE(fs::exists(root / "ScanErrors"));  // no job, nothing to keep
}

// A free plain name is used even when -001 is taken. Otherwise the first free three-digit number
// is used. alwaysNumber starts the count at -001, and with all of 001 to 999 taken it falls back
// to the plain name.
TEST_F(JobNamesTest, UniqueFileNameGivesTheFirstFreeNumberedName) {
  struct Case {
    std::vector<std::string> taken;
    bool alwaysNumber;
    std::string expected;
  };
  std::vector<std::string> all;
  for (int k = 1; k <= 999; ++k) {
    char numbered[40];
    // %03d pads to three digits: k = 7 gives ScannerRemoteOCR-007.tif.
    std::snprintf(numbered, sizeof numbered, "ScannerRemoteOCR-%03d.tif", k);
    all.push_back(numbered);
  }
  for (const Case& c : std::vector<Case>{
           {{}, false, "ScannerRemoteOCR.tif"},
           {{"ScannerRemoteOCR.tif"}, false, "ScannerRemoteOCR-001.tif"},
           {{"ScannerRemoteOCR.tif", "ScannerRemoteOCR-001.tif", "ScannerRemoteOCR-002.tif"},
            false,
            "ScannerRemoteOCR-003.tif"},
           {{"ScannerRemoteOCR-001.tif"}, false, "ScannerRemoteOCR.tif"},
           {{}, true, "ScannerRemoteOCR-001.tif"},
           {all, true, "ScannerRemoteOCR.tif"},
       }) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    Files(c.taken);
    EXPECT_EQ(getUniqueFileName(folder.string(), "ScannerRemoteOCR", "tif", c.alwaysNumber), c.expected)
        << c.taken.size() << " taken, alwaysNumber " << c.alwaysNumber;
  }
  // No case may show a box, not even the one with all 999 numbered names taken.
  EXPECT_TRUE(desktop.messages.empty());
}

// Leading dots, path separators and control characters each become "_": "..\x" gives "___x". Later
// dots and characters such as : % < > ? stay. The result is cut to at most 200 bytes: 300 'a' give
// 200.
TEST_F(JobNamesTest, TypedTitlesBecomeOneFileName) {
  const std::string longTitle(150, 'a');
  // 150 of these make 300 bytes. Cut at 200 bytes, that is 100 whole characters. With "x" in
  // front, a cut at 200 would split one, so 198 of those bytes remain.
  const std::string accents = "\xC3\xA9";  // é, two bytes
  std::string longAccents;
  for (int i = 0; i < 150; ++i) longAccents += accents;
  struct Case {
    std::string title;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"Invoice 42", "Invoice 42"},
           {"a/b", "a_b"},
           {"..\\x", "___x"},
           {".", "_"},
           {"..", "__"},
           {".hidden", "_hidden"},
           {"v1.2. final.", "v1.2. final."},
           {"tab\there\r\n", "tab_here__"},
           {"Résumé: 50% <draft>?", "Résumé: 50% <draft>?"},
           {longTitle + longTitle, longTitle + std::string(50, 'a')},
           {longAccents, longAccents.substr(0, 200)},
           {"x" + longAccents, "x" + longAccents.substr(0, 198)},  // a character is never cut in two
       }) {
    EXPECT_EQ(handoff::SafeFileName(c.title), c.expected) << c.title;
  }
}

}  // namespace
}  // namespace folvex::test
