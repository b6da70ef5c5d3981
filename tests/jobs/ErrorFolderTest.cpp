// Keeping a job in the error folder (a PDF in doubt, a close that cannot finish, an
// interrupted job): one rename on the same disk, a flushed copy whose originals go only
// afterwards on another disk; either way every file arrives as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "jobs/ErrorFolder.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using ErrorFolderTest = StationTest;

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

TEST_F(ErrorFolderTest, AJobAndItsPdfArriveWholeOnTheSameDiskOrAnother) {
  for (const bool otherDisk : {false, true}) {
    SCOPED_TRACE(otherDisk ? "error folder on another disk" : "same disk");
    const fs::path temp = root / "work/ScanTemp";
    const fs::path errors = root / "work/ScanErrors";
    fs::remove_all(root / "work");
    std::unique_ptr<SmallDisk> disk;
    if (otherDisk) {
      disk = std::make_unique<SmallDisk>(errors, 4 << 20);
      if (!disk->Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string page = WriteFile(temp / "job4/image.tif", "three pages");
    WriteFile(temp / "job4/Jobfile.dat", "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan");
    fs::permissions(page, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string pdf = WriteFile(temp / "Scanner-2.pdf", "the PDF in question");
    WriteFile(errors / "job4/image.tif", "an earlier job 4");
    const struct stat before = StatOf(page);

    const std::string kept = KeepJobInErrorFolder((temp / "job4").string(), pdf, errors.string(), 4);

    EXPECT_EQ(kept, (errors / "job5").string());
    EXPECT_FALSE(fs::exists(temp / "job4"));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(ReadFile(errors / "job5/image.tif"), "three pages");
    EXPECT_EQ(ReadFile(errors / "job5/Jobfile.dat"), "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan");
    EXPECT_EQ(ReadFile(errors / "job5/TempFile.pdf"), "the PDF in question");
    EXPECT_EQ(ReadFile(errors / "job4/image.tif"), "an earlier job 4");
    const struct stat after = StatOf(errors / "job5/image.tif");
    EXPECT_EQ(after.st_ino == before.st_ino, !otherDisk) << "renamed on the same disk, copied to another";
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(errors / "job5/KeptFrom.txt"));
  }
}

}  // namespace
}  // namespace folvex::test
