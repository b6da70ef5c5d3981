// The Linux platform and file-system adapters: folders, the lock and error numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/StationError.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using LinuxAdaptersTest = StationTest;

// Each failing file-system call must raise a station error whose number tells apart a missing
// file, a missing parent folder, an existing target and a refused permission.
TEST_F(LinuxAdaptersTest, FileSystemFailuresCarryTheStationsNumbers) {
  const std::string folder = (root / "work").string();
  fileSystem.CreateFolder(folder);
  const std::string readOnly = WriteFile(root / "work/locked.tif", "x");
  // Only the owner's read bit is left, and the cases expect deleting this file, or the folder that
  // holds it, to be refused with kErrPermissionDenied.
  fs::permissions(readOnly, fs::perms::owner_read);

  struct Case {
    const char* what;
    std::function<void()> action;
    int32_t number;
  };
  // A missing last part gives kErrFileNotFound, while a missing folder above it gives
  // kErrPathNotFound: "none" under root is a missing file, "gone/none" a missing path.
  const Case cases[] = {
      {"create an existing folder", [&] { fileSystem.CreateFolder(folder); }, base::kErrFileExists},
      {"create under a missing parent", [&] { fileSystem.CreateFolder((root / "a/b").string()); },
       base::kErrPathNotFound},
      {"delete a missing file", [&] { fileSystem.DeleteFile((root / "none.txt").string()); }, base::kErrFileNotFound},
      {"delete by a pattern matching nothing", [&] { fileSystem.DeleteFile((root / "work/*.pdf").string()); },
       base::kErrFileNotFound},
      {"delete a read-only file", [&] { fileSystem.DeleteFile(readOnly); }, base::kErrPermissionDenied},
      {"delete a folder holding a read-only file", [&] { fileSystem.DeleteFolder(folder); },
       base::kErrPermissionDenied},
      {"delete a missing folder", [&] { fileSystem.DeleteFolder((root / "gone").string()); }, base::kErrPathNotFound},
      {"copy over an existing file", [&] { fileSystem.CopyFile(readOnly, readOnly, false); }, base::kErrFileExists},
      {"length of a missing file", [&] { fileSystem.FileLength((root / "none").string()); }, base::kErrFileNotFound},
      {"length of a file in a missing folder", [&] { fileSystem.FileLength((root / "gone/none").string()); },
       base::kErrPathNotFound},
      {"delete a file in a missing folder", [&] { fileSystem.DeleteFile((root / "gone/none.txt").string()); },
       base::kErrPathNotFound},
      {"copy a file from a missing folder",
       [&] { fileSystem.CopyFile((root / "gone/a.tif").string(), (root / "work/a.tif").string(), true); },
       base::kErrPathNotFound},
      {"copy a file into a missing folder",
       [&] { fileSystem.CopyFile(readOnly, (root / "gone/a.tif").string(), true); }, base::kErrPathNotFound},
  };
  // The case's description goes into the failure message, so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.action), c.number) << c.what;
  EXPECT_TRUE(fs::exists(readOnly));
}

TEST_F(LinuxAdaptersTest, FileSystemDeletesByPatternCopiesAndListsFoldersAndFiles) {
  for (const char* name : {"Scanner-1.pdf", "Scanner-2.pdf", "Report.pdf"}) WriteFile(root / "in" / name, name);
  WriteFile(root / "in/sub/page.tif", "page");
  // Copied before the pattern deletion, so the copy keeps all three PDFs and the sub-folder with
  // its page.
  fileSystem.CopyFolder((root / "in").string(), (root / "copy").string(), false);
  // The wildcard matches Scanner-1.pdf and Scanner-2.pdf only; Report.pdf and the sub-folder stay.
  fileSystem.DeleteFile((root / "in/Scanner*.pdf").string());

  // ListFiles returns files only and ListFolders folders only, so "sub" shows in one list and not
  // the other.
  EXPECT_EQ(fileSystem.ListFiles((root / "in").string()), std::vector<std::string>{"Report.pdf"});
  EXPECT_EQ(fileSystem.ListFolders((root / "in").string()), std::vector<std::string>{"sub"});
  EXPECT_EQ(fileSystem.ListFiles((root / "copy").string()),
            (std::vector<std::string>{"Report.pdf", "Scanner-1.pdf", "Scanner-2.pdf"}));
  EXPECT_EQ(ReadFile(root / "copy/sub/page.tif"), "page");
  // WriteFile stored each name as the file's content, and "Report.pdf" is 10 bytes long.
  EXPECT_EQ(fileSystem.FileLength((root / "copy/Report.pdf").string()), 10);
  fileSystem.DeleteFolder((root / "copy").string());
  EXPECT_FALSE(fs::exists(root / "copy"));
}

TEST_F(LinuxAdaptersTest, SpecialFoldersFollowTheXdgSettings) {
  EXPECT_EQ(platform->SpecialFolderPath(kFolderDocuments), (home / "Documents").string());
  // The comment line is skipped, and $HOME inside the quotes stands for the home folder.
  WriteFile(home / ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(platform->SpecialFolderPath(kFolderDocuments), (home / "Dokumente").string());

  EXPECT_EQ(platform->SpecialFolderPath(kFolderApplicationData), (home / ".local/share").string());
  // The default data folder is expected to exist as a folder once it has been asked for.
  EXPECT_TRUE(fs::is_directory(home / ".local/share"));
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  EXPECT_EQ(platform->SpecialFolderPath(kFolderApplicationData), (root / "data").string());
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform->SpecialFolderPath(12345), "");
}

TEST_F(LinuxAdaptersTest, RelativeXdgFoldersAreIgnored) {
  // This file would be read only if the relative XDG_CONFIG_HOME were resolved against the current
  // folder; its absolute documents folder must not appear.
  WriteFile(root / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/elsewhere\"\n");
  WriteFile(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"Papers\"\n");
  const fs::path cwd = fs::current_path();
  fs::current_path(root);  // where a relative folder would land
  setenv("XDG_DATA_HOME", "data", 1);
  setenv("XDG_CONFIG_HOME", "config", 1);
  setenv("XDG_DOCUMENTS_DIR", "docs", 1);
  const std::string data = platform->SpecialFolderPath(kFolderApplicationData);
  const std::string documents = platform->SpecialFolderPath(kFolderDocuments);
  // The environment and the current folder are restored before the checks, so later tests start
  // from the same settings even when a check fails.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
  fs::current_path(cwd);

  EXPECT_EQ(data, (home / ".local/share").string());
  // Asking for the data folder made nothing under the relative path.
  EXPECT_FALSE(fs::exists(root / "data"));
  // The user-dirs.dirs under ~/.config is read; its relative folder is ignored too.
  EXPECT_EQ(documents, (home / "Documents").string());
}

// With XDG_RUNTIME_DIR unset or relative, the lock file is expected in ~/.local/state/FolvexScan,
// a folder that only its owner may enter, read or write.
TEST_F(LinuxAdaptersTest, WithoutARuntimeFolderTheLockLiesInAFolderOfTheUsersOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Both the old value and whether it was set at all are kept, so the loop's changes can be undone
  // afterwards.
  const std::string savedRuntime = runtime ? runtime : "";
  struct Case {
    const char* what;
    const char* runtimeDir;  // null: unset
  };
  const Case cases[] = {{"unset", nullptr}, {"relative", "run/user"}};
  for (const Case& c : cases) {
    if (c.runtimeDir)
      setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    // No lock path is given here, unlike the next test, so the lock file's place comes from the
    // runtime folder rules.
    const LinuxPlatformOptions options{programFolder.string(), "FolvexLockTest", ""};
    auto first = std::make_unique<LinuxPlatform>(options);
    LinuxPlatform second(options);
    EXPECT_TRUE(first->AcquireSingleInstance()) << c.what;
    // Two platforms with the same lock name: the second is refused while the first holds the lock.
    EXPECT_FALSE(second.AcquireSingleInstance()) << c.what;
    const fs::path folder = home / ".local/state/FolvexScan";
    EXPECT_TRUE(fs::exists(folder / "FolvexLockTest.lock")) << c.what;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << c.what;
    // Destroying the holder releases the lock, and the waiting platform then gets it.
    first.reset();
    EXPECT_TRUE(second.AcquireSingleInstance()) << c.what;
  }
  if (runtime)
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(LinuxAdaptersTest, TheSingleInstanceLockIsHeldForTheLifeOfItsHolder) {
  const LinuxPlatformOptions options{programFolder.string(), "FolvexScan", (root / "other.lock").string()};
  auto first = std::make_unique<LinuxPlatform>(options);
  LinuxPlatform second(options);
  EXPECT_TRUE(first->AcquireSingleInstance());
  // Asking again while holding the lock succeeds; only a different holder is refused.
  EXPECT_TRUE(first->AcquireSingleInstance());
  EXPECT_FALSE(second.AcquireSingleInstance());
  first.reset();
  EXPECT_TRUE(second.AcquireSingleInstance());
}

TEST_F(LinuxAdaptersTest, TheClockCanStandStillOrRunFromASetTime) {
  // False leaves the clock standing at the set time, so Now and SecondsSinceMidnight read back
  // exactly what was set.
  platform->SetClock({2026, 12, 18, 13, 14, 15, 500}, false);
  const LocalDateTime t = platform->Now();
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
            std::vector<int>({2026, 12, 18, 13, 14, 15, 500}));
  // 13 h, 14 min, 15 s and 500 ms: 46800 + 840 + 15.5 = 47655.5 seconds.
  EXPECT_DOUBLE_EQ(platform->SecondsSinceMidnight(), 13 * 3600 + 14 * 60 + 15.5);
  // The same seed repeats the first number, and the numbers lie in [0, 1).
  platform->Randomize(1);
  const double first = platform->Rnd();
  platform->Randomize(1);
  EXPECT_EQ(platform->Rnd(), first);
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 1.0);
}

}  // namespace
}  // namespace folvex::test
