// INI files: reading with defaults and cuts, writing without disturbing the other
// lines, and a failed write that leaves the old file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "inifiles/PrivateProfile.h"
#include "settings/IniFile.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

class IniFileTest : public StationTest {
 protected:
  // Sets path, section and key on a fresh CIniFile, in that order, and returns it by value, so one
  // line of a test can read or write a single entry.
  CIniFile Ini(const std::string& path, const std::string& section, const std::string& key) {
    CIniFile ini;
    ini.SetPath(path);
    ini.SetSection(section);
    ini.SetKey(key);
    return ini;
  }
  // Not const: IniFileFailureTest points it at a file inside root/working instead.
  std::string file = (root / "Settings.ini").string();
};

TEST_F(IniFileTest, ReadsMatchIgnoringCaseAndTrimAfterTheFirstEquals) {
  struct Case {
    const char* what;
    std::string content, section, key, expected;
  };
  // Each case rewrites the whole file, so no case sees another's content; the last one expects an
  // empty value because a mark after the first line keeps that line from being read as section B.
  const Case cases[] = {
      {"blanks around the value, a second equals sign kept",
       "[Scan]\r\nResolution =  300 dpi = fine  \r\n[other]\r\nkey=x\r\n", "SCAN", "resolution", "300 dpi = fine"},
      {"names ignore letter case", "[Scan]\r\nResolution=1\r\n[other]\r\nkey=x\r\n", "Other", "KEY", "x"},
      {"tabs are blanks around keys and values", "[SCAN]\r\n\tColor \t=\t 2\t \r\n", "SCAN", "Color", "2"},
      {"tabs are blanks around section names", "\t[ SCAN\t]\r\nColor=2\r\n", "scan", "color", "2"},
      {"a lone CR ending the file is no part of the value", "[SCAN]\r\nColor=2\r", "SCAN", "Color", "2"},
      {"old Mac line ends: a lone CR ends each line",
       "[Scanners]\rVirtualScanner=1\rDefaultSource=Folvex Virtual Scanner\r", "Scanners", "DefaultSource",
       "Folvex Virtual Scanner"},
      {"a lone CR inside mixed line ends", "[SCAN]\nColor=2\rDuplex=1\r\n", "SCAN", "Duplex", "1"},
      {"a lone CR before a section line", "[A]\r\nk=1\r[B]\nk=2\n", "A", "k", "1"},
      {"a UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[DEFAULTPATHS]\r\nSettingsFolder=/srv/s\r\n",
       "DEFAULTPATHS", "SettingsFolder", "/srv/s"},
      {"a byte-order mark only counts at the start", "[A]\r\n\xEF\xBB\xBF[B]\r\nk=1\r\n", "B", "k", ""},
  };
  for (const Case& c : cases) {
    WriteFile(file, c.content);
    // The case's description follows the check so that a failure names the case.
    EXPECT_EQ(Ini(file, c.section, c.key).Value(), c.expected) << c.what;
  }
}

// An empty string is the default until SetDefault gives one, and it applies only to the object it
// was set on.
TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  WriteFile(file, "[SCAN]\r\nColor=2\r\n");
  const std::string missing = (root / "none.ini").string();
  EXPECT_EQ(Ini(missing, "SCAN", "Color").Value(), "");
  EXPECT_EQ(Ini(file, "NOPE", "Color").Value(), "");
  EXPECT_EQ(Ini(file, "SCAN", "Duplex").Value(), "");
  CIniFile withDefault = Ini(file, "SCAN", "Duplex");
  withDefault.SetDefault("0");
  EXPECT_EQ(withDefault.Value(), "0");
  EXPECT_FALSE(std::filesystem::exists(missing));  // a read never creates the file
}

TEST_F(IniFileTest, ValuesAreCutToTheBuffer) {
  // The 300-byte value comes back as 254 bytes; with GetPrivateProfileString the size counts room
  // for a terminator, so 6 gives five characters and 2 gives one.
  WriteFile(file, "[SCAN]\r\nLong=" + std::string(300, 'v') + "\r\nResolution=123456\r\n");
  EXPECT_EQ(Ini(file, "SCAN", "Long").Value(), std::string(254, 'v'));
  EXPECT_EQ(inifiles::GetPrivateProfileString("SCAN", "Resolution", "", 6, file), "12345");
  EXPECT_EQ(inifiles::GetPrivateProfileString("SCAN", "Resolution", "", 2, file), "1");
}

TEST_F(IniFileTest, WritingCreatesTheFileAndDropsNuls) {
  CIniFile ini = Ini(file, "DEFAULTPATHS", "RemoteScanPath");
  // The explicit length 10 keeps the NUL between "sc" and "an" inside the string; the file then
  // holds "/srv/scan", so the NUL is dropped rather than cutting the value short.
  ini.SetValue(std::string("/srv/sc\0an", 10));
  // LastReturnCode is nonzero after a successful write and zero after a failed one, as the write
  // into a missing folder below shows.
  EXPECT_NE(ini.LastReturnCode(), 0);
  EXPECT_EQ(ReadFile(file), "[DEFAULTPATHS]\r\nRemoteScanPath=/srv/scan\r\n");

  // The parent folder does not exist and the write does not create it, so it fails.
  CIniFile nowhere = Ini((root / "missing/Setup.ini").string(), "A", "b");
  nowhere.SetValue("1");
  EXPECT_EQ(nowhere.LastReturnCode(), 0);
}

TEST_F(IniFileTest, WritingTouchesOnlyTheLineItConcerns) {
  // Mixed line ends, a comment, blank lines and a file without a final line end.
  const std::string original =
      "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=11                  \r\n\r\n[Other]\nX = 1";
  WriteFile(file, original);

  // Section and key match ignoring case; only the text after the equals sign changes, the old
  // value's trailing blanks go with it, and the LF-only lines stay as they were.
  Ini(file, "scan", "papersize").SetValue("3");
  EXPECT_EQ(ReadFile(file), "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\n\r\n[Other]\nX = 1");

  Ini(file, "SCAN", "Duplex").SetValue("1");  // appended after the section's last key
  EXPECT_EQ(ReadFile(file),
            "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\nDuplex=1\r\n\r\n[Other]\nX = 1");

  Ini(file, "Other", "Y").SetValue("2");  // the last line gets its line end first
  Ini(file, "New", "Z").SetValue("");     // a missing section goes to the end
  EXPECT_EQ(ReadFile(file),
            "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\nDuplex=1\r\n\r\n[Other]\nX = 1\r\nY=2\r\n"
            "[New]\r\nZ=\r\n");
}

// A rewrite keeps the mark before the first section and the lone CR that ends the last line.
TEST_F(IniFileTest, AWriteKeepsTheByteOrderMarkAndTheLoneCarriageReturn) {
  WriteFile(file, "\xEF\xBB\xBF[SCAN]\r\nColor=2\r");
  Ini(file, "SCAN", "Color").SetValue("1");
  EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF[SCAN]\r\nColor=1\r");
  Ini(file, "SCAN", "Duplex").SetValue("0");  // a line after it ends the CR line properly
  EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF[SCAN]\r\nColor=1\r\nDuplex=0\r\n");
}

TEST_F(IniFileTest, AWriteIntoAFileWithLoneCarriageReturnsKeepsItsLines) {
  // Every line ends in a lone CR; the rewrite changes only one value, and the next section can
  // still be found afterwards.
  WriteFile(file, "[Scanners]\rVirtualScanner=1\rDefaultSource=Old\r[VirtualScanner]\rFeederPages=3\r");
  Ini(file, "Scanners", "DefaultSource").SetValue("New");
  EXPECT_EQ(ReadFile(file), "[Scanners]\rVirtualScanner=1\rDefaultSource=New\r[VirtualScanner]\rFeederPages=3\r");
  EXPECT_EQ(Ini(file, "VirtualScanner", "FeederPages").Value(), "3");
}

TEST_F(IniFileTest, AWriteThroughALinkReplacesTheFileItNames) {
  // An administrator's Setup.ini kept elsewhere and linked beside the program.
  const std::string kept = WriteFile(root / "etc/Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=\r\n");
  const std::filesystem::path link = programFolder / "Setup.ini";
  std::filesystem::create_symlink(kept, link);
  // Afterwards the link is still a link and its target holds the new value, so the replacement
  // went to the file the link names, not over the link.
  Ini(link.string(), "DEFAULTPATHS", "RemoteScanPath").SetValue("/srv/scan");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(kept), "[DEFAULTPATHS]\r\nRemoteScanPath=/srv/scan\r\n");
}

// The files that a failed write must leave as they were, and nothing beside them.
class IniFileFailureTest : public IniFileTest {
 protected:
  IniFileFailureTest() {
    std::string lines = "[SCAN]\r\n";
    // Each line adds about 48 bytes (Key0 is 5 + 40 + 2 = 47), so the file ends just past 1500
    // bytes, well over the 512-byte limit used below.
    for (int i = 0; lines.size() < 1500; ++i) lines += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
    original = lines;
    file = WriteFile(root / "working/Settings.ini", original);
  }
  // Sorted names of everything in root/working, compared before and after a failed write to catch
  // a leftover temporary file.
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "working"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string original;
};

TEST_F(IniFileFailureTest, AFileSizeLimitLeavesTheOldFileWhole) {
  const auto before = FolderEntries();
  // As on a nearly full disk: no file may grow past 512 bytes.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, going over the limit makes the write return an error instead of ending
  // the test process.
  const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  // The limit only stops files from growing past 512 bytes, so the file already on disk stays
  // readable while a full rewrite of it cannot fit.
  limit.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  CIniFile ini = Ini(file, "SCAN", "Key0");
  ini.SetValue("changed");
  // Limit and handler are restored before any expectation runs, so a failed check cannot leave
  // them in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);

  EXPECT_EQ(ini.LastReturnCode(), 0);
  EXPECT_EQ(ReadFile(file), original);
  EXPECT_EQ(FolderEntries(), before);  // no temporary file left behind
}

TEST_F(IniFileFailureTest, AFullDiskLeavesTheOldFileWhole) {
  const std::filesystem::path small = root / "small";
  std::filesystem::create_directories(small);
  // Mounting needs privileges; without them the test is skipped rather than failed.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "a small tmpfs needs root";
  const std::string full = WriteFile(small / "Settings.ini", original);
  // Whatever room is left goes to another file.
  {
    std::ofstream filler(small / "filler", std::ios::binary);
    const std::string block(1024, 'f');
    // Writes and flushes 1 KiB blocks until a write or flush fails, which leaves the 16k
    // filesystem full.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  CIniFile ini = Ini(full, "SCAN", "Key0");
  ini.SetValue(std::string(100, 'x'));
  const std::string after = ReadFile(full);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(small))
    names.push_back(entry.path().filename().string());
  // Content and entries are taken before the lazy unmount, because afterwards the path shows the
  // folder beneath the mount.
  umount2(small.c_str(), MNT_DETACH);

  EXPECT_EQ(ini.LastReturnCode(), 0);
  EXPECT_EQ(after, original);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Settings.ini", "filler"}));  // no temporary file left behind
}

TEST_F(IniFileFailureTest, AnExistingFileThatCannotBeReadIsNotReplaced) {
  // Only the owner's write bit is left, so the file can be written but not read.
  std::filesystem::permissions(file, std::filesystem::perms::owner_write);
  CIniFile ini = Ini(file, "SCAN", "Duplex");
  {
    PermissionBitsApply bits;
    // The check must hold inside this scope; the write then has to fail instead of replacing a
    // file whose other lines it could not read.
    ASSERT_FALSE(std::ifstream(file)) << "the file is still readable";
    ini.SetValue("1");
  }
  EXPECT_EQ(ini.LastReturnCode(), 0);
  // Read permission comes back only so that the test can compare the content.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
  EXPECT_EQ(ReadFile(file), original);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"});
}

TEST_F(IniFileFailureTest, AReadOnlyFileIsNotReplacedAndAWrittenFileKeepsItsMode) {
  namespace fs = std::filesystem;
  const fs::perms shared =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file, shared);
  CIniFile ini = Ini(file, "SCAN", "Key1");
  // With rw-r--r-- the write succeeds, and the replaced file must carry the same mode as before.
  ini.SetValue("changed");
  EXPECT_NE(ini.LastReturnCode(), 0);
  EXPECT_EQ(fs::status(file).permissions(), shared);

  const std::string written = ReadFile(file);
  // With no write bit left, the second write must fail and leave the content of the first write.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  ini.SetValue("again");
  EXPECT_EQ(ini.LastReturnCode(), 0);
  EXPECT_EQ(ReadFile(file), written);
}

}  // namespace
}  // namespace folvex::test
