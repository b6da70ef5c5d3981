// Paths written by a Windows server, mapped to where their shares are mounted.
#include "settings/PathMap.h"

#include <gtest/gtest.h>

#include "diagnostics/ErrorReport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

using inifiles::MapPath;
using inifiles::PathMapEntry;

// A path maps through the entry with the longest matching prefix, compared without regard to case
// and only where the prefix ends at a separator or at the end of the path. The rest of the path
// follows the entry's mount folder with forward slashes.
TEST(PathMap, TheLongestPrefixWinsIgnoringCaseAtAFolderBoundary) {
  // The second entry extends the first with \Ocr, and its mount folder ends with "/". "S:\"
  // carries a trailing separator and "T:" has none. All of these forms must map to clean paths.
  const std::vector<PathMapEntry> map = {
      {"\\\\docserver\\scans", "/mnt/scans"},
      {"\\\\DocServer\\Scans\\Ocr", "/mnt/ocr/"},
      {"S:\\", "/mnt/s-drive"},
      {"T:", "/srv/t"},
  };
  struct Case {
    const char* what;
    const char* path;
    const char* mapped;
    const char* prefix;  // of the entry that matched; empty for none
  };
  // "scans2" shares the letters of "scans" but not a folder boundary, so nothing matches it. A
  // path that matches no entry comes back unchanged with no entry.
  const Case cases[] = {
      {"UNC", "\\\\docserver\\scans\\DM", "/mnt/scans/DM", "\\\\docserver\\scans"},
      {"UNC, the share itself", "\\\\docserver\\scans", "/mnt/scans", "\\\\docserver\\scans"},
      {"UNC in other case and slashes", "//DOCSERVER/SCANS/Dm/Manager", "/mnt/scans/Dm/Manager",
       "\\\\docserver\\scans"},
      {"longest prefix", "\\\\docserver\\scans\\ocr\\Queue", "/mnt/ocr/Queue", "\\\\DocServer\\Scans\\Ocr"},
      {"drive letter", "S:\\Scans\\Users", "/mnt/s-drive/Scans/Users", "S:\\"},
      {"drive letter in lower case", "s:\\dm", "/mnt/s-drive/dm", "S:\\"},
      {"drive letter without a separator in the entry", "T:\\Ocr", "/srv/t/Ocr", "T:"},
      {"no match: another share", "\\\\docserver\\scans2\\DM", "\\\\docserver\\scans2\\DM", ""},
      {"no match: another drive", "Q:\\DM", "Q:\\DM", ""},
      {"no match: a Linux path", "/srv/dm", "/srv/dm", ""},
  };
  for (const Case& c : cases) {
    // The entry is null when no prefix matched, hence the empty-string comparison below.
    const inifiles::MappedPath mapped = MapPath(c.path, map);
    EXPECT_EQ(mapped.path, c.mapped) << c.what;
    EXPECT_EQ(mapped.entry ? mapped.entry->prefix : "", c.prefix) << c.what;
  }
  // With an empty map every path is returned as given.
  EXPECT_EQ(MapPath("\\\\docserver\\scans\\DM", {}).path, "\\\\docserver\\scans\\DM") << "no [PathMap]";
}

// A path counts as Windows when it starts with two slashes of either kind, starts with a single
// letter and a colon, or holds any backslash. "Sa:/x" and "/mnt/S:/x" have their colon in another
// place and do not count.
TEST(PathMap, WindowsPathsAreToldFromLinuxPaths) {
  for (const char* windows : {"\\\\server\\share", "S:\\DM", "s:/dm", "C:", "/srv/a\\b"})
    EXPECT_TRUE(inifiles::LooksLikeWindowsPath(windows)) << windows;
  for (const char* linux : {"/srv/dm", "/mnt/S:/x", "relative/dm", "Sa:/x", ""})
    EXPECT_FALSE(inifiles::LooksLikeWindowsPath(linux)) << linux;
}

class ServerPathFileTest : public StationTest {
 protected:
  ServerPathFileTest() {
    // As in the locations tests, the clock is fixed before the log starts so that Log() finds the
    // day's file.
    platform->SetClock({2026, 12, 14, 10, 0, 0, 0}, false);
    DebugLogInitialize();
  }
  std::string Log() { return ReadFile(home / ".local/share/FolvexTemp/FolvexScan/Log Files/FolvexScan_Monday.log"); }
};

// The user's [PathMap] entry is spelled in another case but is the same prefix, so it replaces the
// program file's mount folder. The file's trailing LF is dropped before mapping, and reading it
// twice logs the mapping only once.
TEST_F(ServerPathFileTest, ServerPathTxtIsMappedWithoutItsLineBreakAndEachMappingLoggedOnce) {
  WriteFile(programFolder / "Setup.ini",
            "[DEFAULTPATHS]\r\nRemoteScanPath=\r\n[PathMap]\r\n\\\\docserver\\dm=/mnt/dm\r\n");
  // The user's own entry for the same prefix wins.
  WriteFile(home / ".config/FolvexScan/Setup.ini", "[PathMap]\r\n\\\\DOCSERVER\\DM=/media/dm\r\n");
  const std::string file = WriteFile(root / "serverpath.txt", "\\\\docserver\\dm\\Main\n");
  EXPECT_EQ(settings::ReadServerPathFile(file), "/media/dm/Main");
  EXPECT_EQ(settings::ReadServerPathFile(file), "/media/dm/Main");
  const std::string log = Log();
  const std::string line = "<PathMap>  '\\\\docserver\\dm\\Main' from " + file + " is '/media/dm/Main'";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // Searching again from just past the first hit must find nothing.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
  EXPECT_TRUE(desktop.messages.empty());

  // A Linux path is not mapped, and its CRLF is removed all the same.
  WriteFile(file, "/srv/dm\r\n");
  EXPECT_EQ(settings::ReadServerPathFile(file), "/srv/dm");
}

// An unmapped Windows path is returned as it is. The message names the listing file, offers a
// [PathMap] line for the server\share prefix and points to the program folder's Setup.ini.
TEST_F(ServerPathFileTest, AWindowsPathLeftUnmappedIsReportedOnceWithItsFileAndTheSectionToAdd) {
  const std::string list = (root / "Manager/WatchPath.txt").string();
  EXPECT_EQ(settings::PathFromServerFile("\\\\ocrserver\\queues\\Watch1", list), "\\\\ocrserver\\queues\\Watch1");
  // A second read of the same path must not show a second message.
  settings::PathFromServerFile("\\\\ocrserver\\queues\\Watch1", list);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Server Path Not Mapped");
  const std::string& text = desktop.messages[0].text;
  EXPECT_NE(text.find("The path \\\\ocrserver\\queues\\Watch1 in " + list + " is a Windows path"), std::string::npos)
      << text;
  EXPECT_NE(text.find("[PathMap]\r\n\\\\ocrserver\\queues=/mnt/scans"), std::string::npos) << text;
  EXPECT_NE(text.find((programFolder / "Setup.ini").string()), std::string::npos) << text;
  EXPECT_NE(Log().find("is a Windows path that no [PathMap] entry of Setup.ini maps"), std::string::npos);
}

}  // namespace
}  // namespace folvex::test
