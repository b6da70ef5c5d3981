#pragma once
// A small disk for a test: a tmpfs of a given size mounted over a folder for the life of
// the object, which the test can fill to the last byte. Mounting needs root
// (CAP_SYS_ADMIN); Mounted() tells whether it worked, so that a test can skip without.
#include <filesystem>
#include <string>

namespace folvex::test {

class SmallDisk {
 public:
  // size as mount takes it ("1m", "256k"); the folder is made when missing.
  SmallDisk(const std::filesystem::path& folder, const std::string& size);
  ~SmallDisk();  // unmounts, detaching it when still busy
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Writes a file ".filler" on the disk until not one more byte fits.
  void Fill();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace folvex::test
