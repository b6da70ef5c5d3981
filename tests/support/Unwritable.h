#pragma once
// Files and folders that nobody can write while the object lives, the root user
// included: their write permissions are taken away and the permission bits are made to
// count for the calling thread (see PermissionBits.h).
#include <filesystem>
#include <utility>
#include <vector>

#include "tests/support/PermissionBits.h"

namespace folvex::test {

class Unwritable {
 public:
  explicit Unwritable(std::vector<std::filesystem::path> paths);
  ~Unwritable();
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

 private:
  std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> saved_;
  PermissionBitsApply bitsApply_;
};

}  // namespace folvex::test
