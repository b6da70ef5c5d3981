// The debug log: line layout, header, level test, rotation and its own failure boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/DebugLog.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own log folder under the test root and sets the clock to Monday
// 14 December 2026. On that day a default log writes FolvexScan_Monday.log and rotation targets
// Tuesday's file.
class DebugLogTest : public StationTest {
 protected:
  DebugLogTest() {
    logFolder = root / "logs";
    fs::create_directories(logFolder);
    // Monday 14 December 2026, 09:05:03.
    platform->SetClock({2026, 12, 14, 9, 5, 3, 0}, false);
  }

  // The log is pointed at the test folder. Left alone it would use "FolvexScan Log Files" under
  // the program folder, as the creation test shows.
  diagnostics::cDebug MakeLog() {
    diagnostics::cDebug log;
    log.SetPath(logFolder.string());
    return log;
  }

  // Reads the whole file of the named weekday, such as "Monday" giving FolvexScan_Monday.log, so
  // tests can compare exact bytes.
  std::string Day(const char* weekday) { return ReadFile(logFolder / (std::string("FolvexScan_") + weekday + ".log")); }

  fs::path logFolder;
};

// Defaults come from the clock and the program: on a Monday the file name ends in _Monday.log, and
// the entry level starts at 15.
TEST_F(DebugLogTest, CreationValuesComeFromTheProgramAndTheDay) {
  diagnostics::cDebug log;
  EXPECT_EQ(log.FileName(), "FolvexScan_Monday.log");
  EXPECT_EQ(log.Path(), (programFolder / "FolvexScan Log Files").string());
  EXPECT_EQ(log.ApplicationName(), "FolvexScan");
  EXPECT_EQ(log.ApplicationVersion(), "1.0.0");
  EXPECT_EQ(log.LogLevelEntry(), 15);
  EXPECT_TRUE(log.DebugPrint());
}

// Each line is the stamp, three spaces, name and version, three spaces, then the user and the
// instance, each followed by three spaces only when not blank. A user of only spaces is dropped,
// but " bob " is kept as is, giving four spaces on each side. A CRLF inside the text stays, and
// one CRLF ends the line.
TEST_F(DebugLogTest, LinesAreByteExactWithAndWithoutTheOptionalFields) {
  struct Case {
    std::string user, instance, text, expected;
  };
  const Case cases[] = {
      {"", "", "plain", "2026-12-14 09:05:03   FolvexScan 1.0.0   plain\r\n"},
      {"", "4711", "<Form_Load>  Start.", "2026-12-14 09:05:03   FolvexScan 1.0.0   4711   <Form_Load>  Start.\r\n"},
      {"bob", "4711", "x", "2026-12-14 09:05:03   FolvexScan 1.0.0   bob   4711   x\r\n"},
      {"   ", "4711", "x", "2026-12-14 09:05:03   FolvexScan 1.0.0   4711   x\r\n"},
      {" bob ", "", "x", "2026-12-14 09:05:03   FolvexScan 1.0.0    bob    x\r\n"},
      {"", "", "two\r\nlines", "2026-12-14 09:05:03   FolvexScan 1.0.0   two\r\nlines\r\n"},
  };
  for (const Case& c : cases) {
    // Without this removal, earlier cases' lines would still be in the file and the exact
    // comparison would fail.
    fs::remove(logFolder / "FolvexScan_Monday.log");
    diagnostics::cDebug log = MakeLog();
    log.SetUserName(c.user);
    log.SetApplicationInstanceID(c.instance);
    log.Entry(15, c.text);
    EXPECT_EQ(Day("Monday"), c.expected) << "user '" << c.user << "' instance '" << c.instance << "'";
  }
}

// With the level at 15, types 0, -1 and 16 fall outside 1..15. They create no file and trigger no
// rotation, so Tuesday's file survives.
TEST_F(DebugLogTest, TypesOutsideOneToTheLevelWriteAndDeleteNothing) {
  const std::string tuesday = WriteFile(logFolder / "FolvexScan_Tuesday.log", "old");
  diagnostics::cDebug log = MakeLog();
  for (int16_t type : {0, -1, 16}) log.Entry(type, "dropped");
  EXPECT_FALSE(fs::exists(logFolder / "FolvexScan_Monday.log"));
  EXPECT_TRUE(fs::exists(tuesday));

  // With the level lowered to 1, type 3 is dropped and type 1 is written. Dropping a line shows no
  // box.
  log.SetLogLevelEntry(1);
  log.Entry(3, "above the level");
  log.Entry(1, "error");
  EXPECT_NE(Day("Monday").find("error"), std::string::npos);
  EXPECT_EQ(Day("Monday").find("above the level"), std::string::npos);
  EXPECT_TRUE(desktop.messages.empty());
}

// The second InitLog writes nothing. The header is a stamped line ending in "\r\r\n", then a line
// of 62 dashes, the title line, and the dashes again, each stamped.
TEST_F(DebugLogTest, HeaderIsWrittenOncePerObject) {
  diagnostics::cDebug log = MakeLog();
  log.InitLog();
  log.InitLog();
  const std::string dashes(62, '-');
  const std::string stamp = "2026-12-14 09:05:03   FolvexScan 1.0.0   ";
  EXPECT_EQ(Day("Monday"), stamp + "\r\r\n" + stamp + dashes + "\r\n" + stamp +
                               "-                      Initialized Logging                   -\r\n" + stamp + dashes +
                               "\r\n");
}

// Rotation deletes the file of the day after today, and on a Friday also Monday's: on Monday the
// 14th, Tuesday goes; on Friday the 18th, Saturday and Monday; on Saturday the 19th, Sunday. The
// other files stay.
TEST_F(DebugLogTest, RotationDeletesTheComingDayAndOnFridaysMondayToo) {
  const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  struct Case {
    int day;  // of December 2026
    std::vector<std::string> deleted;
  };
  const Case cases[] = {
      {14, {"Tuesday"}},             // Monday
      {18, {"Monday", "Saturday"}},  // Friday
      {19, {"Sunday"}},              // Saturday
  };
  for (const Case& c : cases) {
    // All seven files are written again each round, so the files deleted in the previous case are
    // back before the next one is checked.
    for (const char* day : days) WriteFile(logFolder / (std::string("FolvexScan_") + day + ".log"), "old\r\n");
    platform->SetClock({2026, 12, c.day, 10, 0, 0, 0}, false);
    diagnostics::cDebug log = MakeLog();
    log.Entry(15, "line");
    for (const char* day : days) {
      const bool deleted = std::find(c.deleted.begin(), c.deleted.end(), day) != c.deleted.end();
      EXPECT_EQ(fs::exists(logFolder / (std::string("FolvexScan_") + day + ".log")), !deleted)
          << day << " on December " << c.day;
    }
  }
  EXPECT_TRUE(desktop.messages.empty());
}

// The file is chosen when the log is made (Monday, at 23:00), but rotation follows the current
// clock. At 00:00:01 on Tuesday the line still goes to Monday's file, while Wednesday's file, the
// day after Tuesday, is deleted.
TEST_F(DebugLogTest, RunningPastMidnightKeepsTheStartDayFile) {
  platform->SetClock({2026, 12, 14, 23, 0, 0, 0}, false);
  diagnostics::cDebug log = MakeLog();
  const std::string wednesday = WriteFile(logFolder / "FolvexScan_Wednesday.log", "old");
  platform->SetClock({2026, 12, 15, 0, 0, 1, 0}, false);
  log.Entry(15, "after midnight");
  EXPECT_NE(Day("Monday").find("after midnight"), std::string::npos);
  EXPECT_FALSE(fs::exists(wednesday));
}

// In each case rotation would otherwise delete the open file: Sunday's next day is Monday, and
// both Fridays delete Monday and Saturday. The file must still hold both lines.
TEST_F(DebugLogTest, RotationNeverDeletesTheFileTheLogWritesTo) {
  struct Case {
    int startDay, laterDay;  // of December 2026
    const char* fileName;
  };
  const Case cases[] = {
      {14, 20, "FolvexScan_Monday.log"},    // Monday into the next Sunday
      {14, 18, "FolvexScan_Monday.log"},    // Monday into Friday, which deletes Monday's file
      {19, 25, "FolvexScan_Saturday.log"},  // Saturday into Friday, which deletes Saturday's file
  };
  for (const Case& c : cases) {
    // Emptying the folder makes each case start with no files from the one before.
    fs::remove_all(logFolder);
    fs::create_directories(logFolder);
    platform->SetClock({2026, 12, c.startDay, 9, 0, 0, 0}, false);
    diagnostics::cDebug log = MakeLog();
    log.Entry(15, "first day");
    platform->SetClock({2026, 12, c.laterDay, 9, 0, 0, 0}, false);
    log.Entry(15, "a week on");
    const std::string text = ReadFile(logFolder / c.fileName);
    EXPECT_NE(text.find("first day"), std::string::npos) << c.fileName << " on December " << c.laterDay;
    EXPECT_NE(text.find("a week on"), std::string::npos) << c.fileName << " on December " << c.laterDay;
  }
  EXPECT_TRUE(desktop.messages.empty());
}

// Once the file name is blank, a new name is refused. The next Entry then fails at its opening
// step, 2, with an exclamation box titled "Folvex Scanner".
TEST_F(DebugLogTest, PropertyAcceptanceRules) {
  diagnostics::cDebug log = MakeLog();
  log.SetFileName("");
  log.SetFileName("other.log");  // refused: the current name is blank
  EXPECT_EQ(log.FileName(), "");
  log.Entry(15, "lost");
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text.rfind("cDebug.Entry.2: ", 0), 0u) << desktop.messages[0].text;
  EXPECT_EQ(desktop.messages[0].style, vbExclamation);
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");

  // An application name of a single space counts as blank. The instance ID is refused while it is
  // blank, and the blank name itself can no longer be replaced.
  diagnostics::cDebug nameless = MakeLog();
  nameless.SetApplicationName(" ");
  nameless.SetApplicationInstanceID("12");  // refused without an application name
  nameless.SetApplicationName("Other");     // refused: the current name is blank
  EXPECT_EQ(nameless.ApplicationInstanceID(), "");
  EXPECT_EQ(nameless.ApplicationName(), " ");
}

// Each failure shows one box whose text starts with "cDebug.<procedure>.<step>: " and returns to
// the caller instead of throwing.
TEST_F(DebugLogTest, FailuresShowTheirOwnBoxAndNeverStopTheCaller) {
  diagnostics::cDebug log;
  // Only the last folder would be created, and its parent is missing, so the box reads "Path not
  // found".
  log.SetPath((root / "missing" / "deeper").string());  // parent missing: CreateFolder fails
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "cDebug.CreateFolder.1: Path not found");

  // A read-only file of the coming day: its deletion fails, the line is still written.
  const std::string tuesday = WriteFile(logFolder / "FolvexScan_Tuesday.log", "old");
  fs::permissions(tuesday, fs::perms::owner_read);
  // The pointer is set to the hourglass first, so the test can see that the failure box path
  // resets it to Default.
  desktop.pointer = MousePointer::Hourglass;
  diagnostics::cDebug writer = MakeLog();
  writer.Entry(15, "still written");
  EXPECT_EQ(desktop.messages.back().text, "cDebug.DeleteFile.1: Permission denied");
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_NE(Day("Monday").find("still written"), std::string::npos);

  // The log folder has gone: the line is lost at the opening step.
  fs::permissions(tuesday, fs::perms::owner_all);
  // This log is made while the folder exists and the folder is removed afterwards. The failure
  // therefore comes at step 2 of Entry, not at set-up.
  diagnostics::cDebug orphan = MakeLog();
  fs::remove_all(logFolder);
  orphan.Entry(15, "lost");
  EXPECT_EQ(desktop.messages.back().text, "cDebug.Entry.2: Path not found");
}

// A log folder that cannot be written (read-only, or on a read-only file system): the
// first failure is shown, every later line fails quietly, and the log is used again
// once the folder can be written.
TEST_F(DebugLogTest, ALogThatCannotBeWrittenIsReportedOnceAndTheLogGoesOnWithoutIt) {
  // Tuesday's file is the coming day's, so rotation tries to delete it. In a read-only folder that
  // deletion fails first.
  WriteFile(logFolder / "FolvexScan_Tuesday.log", "the coming day's file, which rotation cannot delete");
  // Read and execute only: the folder can be listed, but no file can be created or deleted in it.
  fs::permissions(logFolder, fs::perms::owner_read | fs::perms::owner_exec);
  diagnostics::cDebug log = MakeLog();
  log.SetApplicationInstanceID("4711");
  {
    PermissionBitsApply bits;
    log.InitLog();
    // There are 26 failed writes, counting the header, yet only the DeleteFile box appears. Every
    // later failure stays quiet, and Monday's file is never created.
    for (int i = 0; i < 25; ++i) log.Entry(15, "<Form_Load>  line " + std::to_string(i));
  }
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "cDebug.DeleteFile.1: Permission denied");
  EXPECT_FALSE(fs::exists(logFolder / "FolvexScan_Monday.log"));

  // With write permission restored, the same object creates Monday's file on the next Entry and
  // shows no new box.
  fs::permissions(logFolder, fs::perms::owner_all);
  log.Entry(15, "the folder is writable again");
  EXPECT_NE(Day("Monday").find("the folder is writable again"), std::string::npos);
  EXPECT_EQ(desktop.messages.size(), 1u);
}

}  // namespace
}  // namespace folvex::test
