#pragma once
// A small tmpfs mounted on a folder for the life of the object: the full disk of an
// office, met the way it happens. Mounting needs root (CAP_SYS_ADMIN); where it cannot
// be had, Mounted() is false and Reason() says why, for the test to skip.
#include <cstddef>
#include <filesystem>
#include <string>

namespace folvex::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of bytes on folder (made when missing; what it held is hidden).
  SmallDisk(std::filesystem::path folder, size_t bytes);
  // Unmounts (detaching it, should a file still be open in it).
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Folder() const { return folder_; }
  const std::string& Reason() const { return reason_; }

  // Takes all the room left with a filler file at the top of the disk.
  void Fill();
  // Gives the filler's room back.
  void Free();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace folvex::test

// Skips the test where the disk could not be mounted.
#define FOLVEX_SKIP_WITHOUT(disk) \
  if (!(disk).Mounted()) GTEST_SKIP() << "a small tmpfs is needed: " << (disk).Reason()
