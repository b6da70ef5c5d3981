#pragma once
// Files and folders that nobody can write while the object lives, the root user
// included: their write permissions are taken away and, when the test runs as root, the
// calling thread gives up the capability that lets root write regardless of them.
#include <filesystem>
#include <utility>
#include <vector>

namespace folvex::test {

class Unwritable {
 public:
  explicit Unwritable(std::vector<std::filesystem::path> paths);
  ~Unwritable();
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

 private:
  std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> saved_;
  bool overrideDropped_ = false;
};

}  // namespace folvex::test
