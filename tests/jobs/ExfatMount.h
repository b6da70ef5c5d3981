#pragma once
// A file system that a test mounts for the life of an object, to meet it as an office
// does. It needs root; without it, it says why it is unavailable.
#include <filesystem>
#include <string>

namespace folvex::test {

// An exFAT file system, as on a USB disk, for the life of the object: an image made
// with mkfs.exfat, attached to a loop device and mounted through FUSE
// (mount.exfat-fuse). Through FUSE, exFAT has neither hard links nor a no-replace
// rename. Needs the exfatprogs and exfat-fuse packages.
class ExfatMount {
 public:
  // Makes the image of sizeMb megabytes inside work and mounts it at work/exfat.
  ExfatMount(const std::filesystem::path& work, int sizeMb);
  ~ExfatMount();  // unmounts and detaches the loop device
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  // Empty when mounted; otherwise why not (for GTEST_SKIP).
  const std::string& Unavailable() const { return unavailable_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string loopDevice_;
  bool mounted_ = false;
  std::string unavailable_;
};

}  // namespace folvex::test
