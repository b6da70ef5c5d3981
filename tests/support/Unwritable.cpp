/*
 * Saves each path's permissions, then takes every write bit away from it. The destructor restores
 * the saved bits. A path that does not exist makes the constructor throw.
 */
#include "tests/support/Unwritable.h"

namespace folvex::test {

namespace fs = std::filesystem;

Unwritable::Unwritable(std::vector<fs::path> paths) {
  for (fs::path& path : paths) {
    saved_.emplace_back(path, fs::status(path).permissions());
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

Unwritable::~Unwritable() {
  for (const auto& [path, perms] : saved_) fs::permissions(path, perms);
}

}  // namespace folvex::test
