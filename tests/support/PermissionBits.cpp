/*
 * Reads the thread's capabilities with capget, clears the two permission-override bits from the
 * effective set and writes the result back with capset. The destructor restores the saved
 * effective set only when that drop succeeded.
 */
#include "tests/support/PermissionBits.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace folvex::test {

namespace {

struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

  // Both capability numbers are below 32, so only the first data word is used.
  bool Read() { return syscall(SYS_capget, &header, data) == 0; }
  bool Write() { return syscall(SYS_capset, &header, data) == 0; }
};

constexpr unsigned kFileOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

PermissionBitsApply::PermissionBitsApply() {
  Capabilities caps;
  if (!caps.Read()) return;
  savedEffective_ = caps.data[0].effective;
  // Neither bit is held, so nothing is written and dropped_ stays false.
  if ((savedEffective_ & kFileOverride) == 0) return;
  caps.data[0].effective &= ~kFileOverride;
  dropped_ = caps.Write();
}

PermissionBitsApply::~PermissionBitsApply() {
  if (!dropped_) return;
  Capabilities caps;
  if (!caps.Read()) return;
  caps.data[0].effective = savedEffective_;
  caps.Write();
}

}  // namespace folvex::test
