#include "tests/support/Unwritable.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace folvex::test {

namespace fs = std::filesystem;

namespace {

// Sets or clears CAP_DAC_OVERRIDE in the calling thread's effective set (it stays in
// the permitted set, so it can be taken back).
void SetDacOverride(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) throw std::runtime_error("capget failed");
  auto& effective = data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective;
  effective = on ? effective | CAP_TO_MASK(CAP_DAC_OVERRIDE) : effective & ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
  if (syscall(SYS_capset, &header, data) != 0) throw std::runtime_error("capset failed");
}

}  // namespace

Unwritable::Unwritable(std::vector<fs::path> paths) {
  for (fs::path& path : paths) {
    saved_.emplace_back(path, fs::status(path).permissions());
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  if (geteuid() == 0) {
    SetDacOverride(false);
    overrideDropped_ = true;
  }
}

Unwritable::~Unwritable() {
  if (overrideDropped_) SetDacOverride(true);
  for (const auto& [path, perms] : saved_) fs::permissions(path, perms);
}

}  // namespace folvex::test
