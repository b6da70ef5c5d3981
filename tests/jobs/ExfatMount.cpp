/*
 * Builds a mounted exFAT file system step by step: root and /dev/fuse checks, an image of sizeMb
 * megabytes, mkfs.exfat, a loop device, then a FUSE mount at work/exfat. A failing step records
 * its reason in unavailable_ and stops with mounted_ false; the destructor undoes only the steps
 * that succeeded.
 */
#include "tests/jobs/ExfatMount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "tests/jobs/JobTestSupport.h"

namespace folvex::test {

namespace fs = std::filesystem;

ExfatMount::ExfatMount(const fs::path& work, int sizeMb) : folder_(work / "exfat") {
  if (geteuid() != 0) {
    unavailable_ = "mounting an exFAT image needs root";
    return;
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable_ = "no /dev/fuse";
    return;
  }
  const std::string image = (work / "exfat.img").string();
  fs::create_directories(folder_);
  std::ofstream(image).close();
  // The shift turns megabytes into bytes: 4 becomes 4194304.
  fs::resize_file(image, static_cast<uintmax_t>(sizeMb) << 20);
  if (RunProgram({"mkfs.exfat", image}) != 0) {
    unavailable_ = "mkfs.exfat failed or is missing (Debian package exfatprogs)";
    return;
  }
  std::string device;
  if (RunProgram({"losetup", "--find", "--show", image}, &device) != 0 || device.empty()) {
    unavailable_ = "no loop device could be attached";
    return;
  }
  // losetup prints the device path followed by a newline, so only the first line is kept.
  loopDevice_ = device.substr(0, device.find('\n'));
  if (RunProgram({"mount.exfat-fuse", loopDevice_, folder_.string()}) != 0) {
    unavailable_ = "mount.exfat-fuse failed or is missing (Debian package exfat-fuse)";
    return;
  }
  mounted_ = true;
}

ExfatMount::~ExfatMount() {
  // The FUSE daemon may still be finishing a request: try a few times.
  for (int attempt = 0; mounted_ && attempt < 50; ++attempt) {
    // At most 50 tries 100 ms apart, about five seconds.
    if (RunProgram({"umount", folder_.string()}) == 0)
      mounted_ = false;
    else
      usleep(100000);
  }
  // This runs whether or not the unmount succeeded, so a loop device left by a failed mount is
  // released too.
  if (!loopDevice_.empty()) RunProgram({"losetup", "-d", loopDevice_});
}

}  // namespace folvex::test
