// INI files: reading with defaults and cuts, writing in place without disturbing
// the other lines.
#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "settings/PrivateProfile.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

class IniFileTest : public StationTest {
 protected:
  CIniFile Ini(const std::string& path, const std::string& section, const std::string& key) {
    CIniFile ini;
    ini.SetPath(path);
    ini.SetSection(section);
    ini.SetKey(key);
    return ini;
  }
  std::string file = (root / "Settings.ini").string();
};

TEST_F(IniFileTest, ReadsMatchIgnoringCaseAndTrimAfterTheFirstEquals) {
  WriteFile(file, "[Scan]\r\nResolution =  300 dpi = fine  \r\n[other]\r\nkey=x\r\n");
  EXPECT_EQ(Ini(file, "SCAN", "resolution").Value(), "300 dpi = fine");
  EXPECT_EQ(Ini(file, "Other", "KEY").Value(), "x");
}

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
  WriteFile(file, "[SCAN]\r\nLong=" + std::string(300, 'v') + "\r\nResolution=123456\r\n");
  EXPECT_EQ(Ini(file, "SCAN", "Long").Value(), std::string(254, 'v'));
  EXPECT_EQ(GetPrivateProfileString("SCAN", "Resolution", "", 6, file), "12345");
  EXPECT_EQ(GetPrivateProfileString("SCAN", "Resolution", "", 2, file), "1");
}

TEST_F(IniFileTest, WritingCreatesTheFileAndDropsNuls) {
  CIniFile ini = Ini(file, "DEFAULTPATHS", "RemoteScanPath");
  ini.SetValue(std::string("/srv/sc\0an", 10));
  EXPECT_NE(ini.LastReturnCode(), 0);
  EXPECT_EQ(ReadFile(file), "[DEFAULTPATHS]\r\nRemoteScanPath=/srv/scan\r\n");

  CIniFile nowhere = Ini((root / "missing/Setup.ini").string(), "A", "b");
  nowhere.SetValue("1");
  EXPECT_EQ(nowhere.LastReturnCode(), 0);
}

TEST_F(IniFileTest, WritingTouchesOnlyTheLineItConcerns) {
  // Mixed line ends, a comment, blank lines and a file without a final line end.
  const std::string original =
      "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=11                  \r\n\r\n[Other]\nX = 1";
  WriteFile(file, original);

  Ini(file, "scan", "papersize").SetValue("3");
  EXPECT_EQ(ReadFile(file),
            "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\n\r\n[Other]\nX = 1");

  Ini(file, "SCAN", "Duplex").SetValue("1");  // appended after the section's last key
  EXPECT_EQ(ReadFile(file),
            "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\nDuplex=1\r\n\r\n[Other]\nX = 1");

  Ini(file, "Other", "Y").SetValue("2");  // the last line gets its line end first
  Ini(file, "New", "Z").SetValue("");     // a missing section goes to the end
  EXPECT_EQ(ReadFile(file),
            "; station settings\n[SCAN]\r\nOCRLanguage=0\r\nPaperSize=3\r\nDuplex=1\r\n\r\n[Other]\nX = 1\r\nY=2\r\n"
            "[New]\r\nZ=\r\n");
}

}  // namespace
}  // namespace folvex::test
