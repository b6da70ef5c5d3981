// Whole text files with their retries, and the wait that keeps the window responsive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "settings/TextFiles.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

using TextFilesTest = StationTest;

// The bytes come back unchanged, including CRLF, NUL and 0xFF. A readable file, even an empty one,
// is read without any retry.
TEST_F(TextFilesTest, File2StringReturnsTheWholeFileUnchanged) {
  EXPECT_EQ(File2String(WriteFile(root / "empty.txt", "")), "");
  EXPECT_EQ(File2String(WriteFile(root / "serverpath.txt", "/srv/dm\r\n")), "/srv/dm\r\n");
  const std::string binary("a\0b\xff", 4);
  EXPECT_EQ(File2String(WriteFile(root / "bytes", binary)), binary);
  EXPECT_EQ(desktop.doEventsCount, 0);  // no retries for readable files
}

// A missing file yields empty text after its retries and no message box.
TEST_F(TextFilesTest, File2StringOfAMissingFileGivesUpAfterFiftyRetriesWhileEventsRun) {
  int eventsDuringRead = 0;
  desktop.onDoEvents = [&] { ++eventsDuringRead; };
  ClockMovesWithEvents(std::chrono::milliseconds(10));
  EXPECT_EQ(File2String((root / "missing.txt").string()), "");
  // Each retry pauses 0.1 s (processing events throughout) and processes events once more.
  EXPECT_GE(eventsDuringRead, 100);
  EXPECT_TRUE(desktop.messages.empty());
}

// A shorter write truncates the old content. Writing empty text leaves an empty file that still
// exists.
TEST_F(TextFilesTest, String2FileReplacesTheWholeFile) {
  const std::string path = WriteFile(root / "Run.000", "a much longer old content\r\n");
  EXPECT_TRUE(String2File("new", path));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_TRUE(String2File("", path));
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_TRUE(FileExists(path));
}

// With a 4-byte limit neither write fits. Both fail, the old marker keeps its content, the new
// ticket is not created and the job folder holds only the old file.
TEST_F(TextFilesTest, AMarkerWhoseWriteFailsIsWholeOrAbsent) {
  // A size limit stops the write part-way, as a full disk does.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const std::filesystem::path job = root / "ScanTemp/job1";
  const std::string kept = WriteFile(job / "EndOfJob.000", "3");
  const std::string fresh = (job / "Jobfile.dat").string();
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool replaced = String2File("12345678", kept);
  const bool created = String2File("AutoRotateON;Smith;English;AutoTrimOFF;FromScan", fresh);
  // Restored before the checks so that the test's own reads and output are not limited.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(replaced);
  EXPECT_FALSE(created);
  EXPECT_EQ(ReadFile(kept), "3") << "the old marker stays whole";
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "no cut ticket";
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(job)) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(TextFilesTest, String2FileLeavesAReadOnlyFileAsItIs) {
  const std::string path = WriteFile(root / "MessageSC.txt", "kept");
  // Only the owner may read, so the write is refused and the content stays.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_FALSE(String2File("new", path));
  EXPECT_EQ(ReadFile(path), "kept");
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(TextFilesTest, String2FileAndFileExistsOnPathsThatCannotBeUsed) {
  ClockMovesWithEvents(std::chrono::milliseconds(10));
  // A file whose parent folders are missing cannot be written, and the failure shows no message.
  EXPECT_FALSE(String2File("x", (root / "no/such/folder/file").string()));
  EXPECT_FALSE(FileExists((root / "nothing").string()));
  EXPECT_FALSE(FileExists(root.string()));  // a folder is not a file
  EXPECT_TRUE(desktop.messages.empty());
}

// A 0.1 s pause started 50 ms before midnight has to notice the clock wrapping to 00:00:00 and
// end. It processes events while it waits.
TEST_F(TextFilesTest, PauseSpanningMidnightEndsOnceMidnightHasPassed) {
  platform->SetClock({2026, 12, 14, 23, 59, 59, 950}, true);
  Pause(0.1f);
  const LocalDateTime after = platform->Now();
  EXPECT_EQ(after.hour, 0);
  EXPECT_EQ(after.minute, 0);
  EXPECT_EQ(after.second, 0);
  EXPECT_GT(desktop.doEventsCount, 0);
}

}  // namespace
}  // namespace folvex::test
