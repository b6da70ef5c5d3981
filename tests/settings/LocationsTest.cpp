// The station's places: settings folder, working folder and the remote scan root.
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/ErrorReport.h"
#include "settings/IniFile.h"
#include "settings/SpecialFolders.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Fixture on StationTest whose helpers write the program folder's Setup.ini or the user's copy
// under home, each time replacing the whole file with a [DEFAULTPATHS] header followed by the
// given CRLF lines.
class LocationsTest : public StationTest {
 protected:
  LocationsTest() {
    // The clock is fixed before the debug log starts, so the day in the log file name that Log()
    // reads is the same on every run.
    platform->SetClock({2026, 12, 14, 10, 0, 0, 0}, false);
    DebugLogInitialize();
  }
  void WriteSetup(const std::string& lines) { WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\n" + lines); }
  fs::path UserSetup() const { return home / ".config/FolvexScan/Setup.ini"; }
  void WriteUserSetup(const std::string& lines) { WriteFile(UserSetup(), "[DEFAULTPATHS]\r\n" + lines); }
  // Reads the whole log each time, so a test can search it with find or rfind for entries written
  // by earlier calls.
  std::string Log() { return ReadFile(home / ".local/share/FolvexTemp/FolvexScan/Log Files/FolvexScan_Monday.log"); }
};

// With no Setup.ini at all, the settings folder falls back to home/Documents and is created, while
// the remote scan path stays empty and nothing is shown to the user.
TEST_F(LocationsTest, WithoutSetupIniTheDocumentsFolderIsUsedAndRemoteScanningIsOff) {
  EXPECT_EQ(GetSettingsPath(), (home / "Documents").string());
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
  EXPECT_EQ(GetRemoteScanPath(), "");
  const std::string log = Log();
  const size_t missing = log.find("<GetRemoteScanPath>  File does not exist.  sSetupIniPath='" +
                                  (programFolder / "Setup.ini").string() + "'");
  ASSERT_NE(missing, std::string::npos);
  // Searching from the position of the missing-file entry checks that the blank-path entry is
  // logged after it.
  EXPECT_NE(log.find("<GetRemoteScanPath>  RemoteScanPath is blank.", missing), std::string::npos);
  EXPECT_TRUE(desktop.messages.empty());
}

// Only the exact spelling "*My Documents*" becomes home/Documents. A lower-case spelling is kept
// as literal text and treated as an ordinary folder under root.
TEST_F(LocationsTest, TheDocumentsTokenIsReplacedOnlyInItsExactCase) {
  fs::create_directories(home / "Documents");
  WriteSetup("SettingsFolder=*My Documents*/Scanner\r\n");
  EXPECT_EQ(GetSettingsPath(), (home / "Documents/Scanner").string());
  EXPECT_TRUE(fs::is_directory(home / "Documents/Scanner"));

  const std::string lower = (root / "*my documents*/Scanner").string();
  WriteSetup("SettingsFolder=" + lower + "\r\n");
  EXPECT_EQ(GetSettingsPath(), lower);
  // Taken as a path: its parent does not exist, so creating it is reported.
  ASSERT_EQ(desktop.messages.size(), 1u);
  // The report names the function that failed.
  EXPECT_NE(desktop.messages[0].text.find("Error in FolvexScan.GetSettingsPath"), std::string::npos);

  // Unlike the first test, here Setup.ini exists but lacks the key, and that gives empty text
  // rather than the Documents fallback.
  WriteSetup("RemoteScanPath=\r\n");  // key missing: the settings folder is empty text
  EXPECT_EQ(GetSettingsPath(), "");
}

// The working folder normally sits in the default XDG data folder. When XDG_DATA_HOME points
// somewhere it cannot be created, home/Documents is used instead.
TEST_F(LocationsTest, WorkingFolderFallsBackToTheSettingsFolderWithoutApplicationData) {
  EXPECT_EQ(GetTempSettingsPath(), (home / ".local/share/FolvexTemp").string());
  // "blocker" is a plain file, so no folder can be made beneath it.
  WriteFile(root / "blocker", "");
  setenv("XDG_DATA_HOME", (root / "blocker/data").c_str(), 1);  // cannot exist
  EXPECT_EQ(GetTempSettingsPath(), (home / "Documents").string());
  // Unset so that later tests see the default data folder again.
  unsetenv("XDG_DATA_HOME");
}

// Only home/FolvexScan, the fixed remote folder, is created when it is missing. Any other missing
// root is left uncreated and reported with one message box and a log entry.
TEST_F(LocationsTest, TheFixedRemoteFolderIsCreatedSilentlyOtherMissingRootsAreReported) {
  WriteSetup("RemoteScanPath=" + (home / "FolvexScan").string() + "\r\n");
  EXPECT_EQ(GetRemoteScanPath(), (home / "FolvexScan").string());
  EXPECT_TRUE(fs::is_directory(home / "FolvexScan"));
  EXPECT_TRUE(desktop.messages.empty());

  // This differs only in letter case. Linux paths are case-sensitive, so it counts as another
  // folder.
  const std::string other = (home / "folvexscan").string();
  WriteSetup("RemoteScanPath=" + other + "\r\n");
  EXPECT_EQ(GetRemoteScanPath(), other);
  EXPECT_FALSE(fs::exists(other));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Remote Scan Path Not Found");
  EXPECT_EQ(desktop.messages[0].text,
            "The Remote Scan Path " + other +
                " is not currently available. If the path has changed or you would like to check for it then press "
                "the \"Set Remote Scan\" button and try to navigate to the correct Remote UserFolders Directory. "
                "Otherwise, consult with your Network Administrator.");
  EXPECT_NE(Log().find("<GetRemoteScanPath>  Path not found.  sIniValue='" + other + "'"), std::string::npos);

  // Once the folder exists, the same value is accepted without a message and logged as existing.
  fs::create_directories(other);
  EXPECT_EQ(GetRemoteScanPath(), other);
  EXPECT_NE(Log().find("<GetRemoteScanPath>  RemoteScanPath exist."), std::string::npos);
}

TEST_F(LocationsTest, TheFixedRemoteFolderIsComparedAsAPath) {
  // Spelled differently, the same folder: a home that ends in "/", and a doubled or
  // trailing separator in Setup.ini.
  struct Case {
    std::string homeVariable, configured;
  };
  // In the first case HOME carries a trailing slash. In the second, the configured value has a
  // doubled and a trailing separator. Both name home/FolvexScan.
  const Case cases[] = {
      {home.string() + "/", (home / "FolvexScan").string()},
      {home.string(), home.string() + "//FolvexScan/"},
  };
  for (const Case& c : cases) {
    // Removed on each pass so that every case has to create the folder itself.
    fs::remove_all(home / "FolvexScan");
    setenv("HOME", c.homeVariable.c_str(), 1);
    WriteSetup("RemoteScanPath=" + c.configured + "\r\n");
    // The value comes back exactly as written, unnormalized. Only the comparison treats it as a
    // path.
    EXPECT_EQ(GetRemoteScanPath(), c.configured);
    EXPECT_TRUE(fs::is_directory(home / "FolvexScan")) << c.configured;
  }
  // HOME is restored for the rest of the fixture.
  setenv("HOME", home.c_str(), 1);
  EXPECT_TRUE(desktop.messages.empty());
}

// Saving an empty value keeps the key as "RemoteScanPath=" instead of removing it, and other keys
// keep their order.
TEST_F(LocationsTest, SaveRemoteScanPathWritesSetupIniKeepingAnEmptyValue) {
  WriteSetup("SettingsFolder=*My Documents*\r\nRemoteScanPath=/srv/scan\r\n");
  SaveRemoteScanPath("");
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"),
            "[DEFAULTPATHS]\r\nSettingsFolder=*My Documents*\r\nRemoteScanPath=\r\n");
}

TEST_F(LocationsTest, ALongRemoteScanPathIsReadBackWhole) {
  // 300 bytes: longer than any INI buffer of 255.
  fs::path remote = root;
  while (remote.string().size() < 240) remote /= std::string(50, 'u');
  // The loop stops at the first length L of 240 or more, and each step adds 51 bytes, so L is at
  // most 290. The last name of 300−L−1 bytes plus its separator brings the total to exactly 300.
  remote /= std::string(300 - remote.string().size() - 1, 'v');
  ASSERT_EQ(remote.string().size(), 300u);
  fs::create_directories(remote);
  // Only the section header is left, so saving has to add the key.
  WriteSetup("");
  ASSERT_TRUE(SaveRemoteScanPath(remote.string()));
  EXPECT_EQ(GetRemoteScanPath(), remote.string());
  EXPECT_EQ(GetRemoteScanPath().size(), 300u);
  // The streamed text is only evaluated when the check fails, which is when a message exists.
  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
}

// The user's copy overrides the program folder's Setup.ini one key at a time, and an empty value
// still counts as set.
TEST_F(LocationsTest, TheUsersSetupIniWinsKeyByKeyEvenWithAnEmptyValue) {
  const fs::path remote = root / "remote";
  fs::create_directories(remote);
  WriteSetup("SettingsFolder=" + (root / "admin").string() + "\r\nRemoteScanPath=" + remote.string() + "\r\n");
  EXPECT_EQ(GetRemoteScanPath(), remote.string());

  // Its empty value hides the program folder's path.
  WriteUserSetup("RemoteScanPath=\r\n");
  EXPECT_EQ(GetRemoteScanPath(), "");
  EXPECT_EQ(GetSettingsPath(), (root / "admin").string());  // a key the user's file lacks
  WriteUserSetup("RemoteScanPath=\r\nSettingsFolder=" + (root / "mine").string() + "\r\n");
  EXPECT_EQ(GetSettingsPath(), (root / "mine").string());

  // The user's file alone is Setup.ini: a key it lacks is empty, not the documents folder.
  fs::remove(programFolder / "Setup.ini");
  WriteUserSetup("RemoteScanPath=" + remote.string() + "\r\n");
  EXPECT_EQ(GetRemoteScanPath(), remote.string());
  // With the program folder's file gone, a key missing from the user's copy reads as empty.
  EXPECT_EQ(GetSettingsPath(), "");

  const std::string log = Log();
  // rfind finds the latest lookup, the one made after the program folder's Setup.ini was removed.
  const size_t program = log.rfind("<GetRemoteScanPath>  sSetupIniPath='" + (programFolder / "Setup.ini").string());
  ASSERT_NE(program, std::string::npos);
  const size_t missing = log.find("<GetRemoteScanPath>  File does not exist.", program);
  const size_t user = log.find("<GetRemoteScanPath>  sSetupIniPath='" + UserSetup().string() + "'", program);
  // That lookup logs the missing program file first and then moves on to the user's copy.
  EXPECT_LT(missing, user);
  // The user's copy exists, so no missing-file entry names it.
  EXPECT_EQ(log.find("File does not exist.  sSetupIniPath='" + UserSetup().string(), user), std::string::npos);
  EXPECT_TRUE(desktop.messages.empty());
}

// Because the user's copy wins key by key, saving writes both files. If only the program file were
// written, the old /old value in the user's copy would still be read back.
TEST_F(LocationsTest, SaveRemoteScanPathKeepsTheUsersCopyInStep) {
  const fs::path remote = root / "new";
  fs::create_directories(remote);
  WriteSetup("RemoteScanPath=/old\r\n");
  WriteUserSetup("RemoteScanPath=/old\r\n");
  EXPECT_TRUE(SaveRemoteScanPath(remote.string()));
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), "[DEFAULTPATHS]\r\nRemoteScanPath=" + remote.string() + "\r\n");
  EXPECT_EQ(ReadFile(UserSetup()), "[DEFAULTPATHS]\r\nRemoteScanPath=" + remote.string() + "\r\n");
  EXPECT_EQ(GetRemoteScanPath(), remote.string());
}

// A CRLF, LF or lone CR in the value would put a second line, here a SettingsFolder key, into
// Setup.ini. Each is refused with one message, the program file stays unchanged and no user copy
// is created.
TEST_F(LocationsTest, AValueWithALineBreakIsRefusedAndNoFileChanges) {
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=/srv\r\n");
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
    // Cleared on each pass so that each form of line break must give its own single message.
    desktop.messages.clear();
    EXPECT_FALSE(SaveRemoteScanPath("/srv/a" + std::string(lineBreak) + "SettingsFolder=/tmp")) << lineBreak;
    EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), "[DEFAULTPATHS]\r\nRemoteScanPath=/srv\r\n");
    EXPECT_FALSE(fs::exists(UserSetup()));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("Error in FolvexScan.SaveRemoteScanPath"), std::string::npos);
    EXPECT_NE(desktop.messages[0].text.find("RemoteScanPath holds a line break, which Setup.ini cannot keep"),
              std::string::npos);
  }
}

TEST_F(LocationsTest, TrimNullCutsAtTheFirstNul) {
  // The explicit length of 12 keeps the embedded NUL, so the string reaches TrimNull with "junk"
  // after it.
  EXPECT_EQ(TrimNull(std::string("/home/x\0junk", 12)), "/home/x");
  // Without a NUL the text comes back whole.
  EXPECT_EQ(TrimNull("whole"), "whole");
}

}  // namespace
}  // namespace folvex::test
