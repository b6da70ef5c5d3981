/*
 * Mounts a tmpfs of a fixed size on a folder with mount(2) and detaches it in the destructor. Fill
 * and Free take and give back all the free room through one filler file at the folder's top, so a
 * test can make the disk full and then empty again.
 */
#include "tests/support/SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace folvex::test {

namespace {
constexpr const char* kFiller = ".filler";
}

SmallDisk::SmallDisk(std::filesystem::path folder, size_t bytes) : folder_(std::move(folder)) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
    mounted_ = true;
  else
    reason_ = "mount -t tmpfs on " + folder_.string() + ": " + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
  const int fd = ::open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // When the filler cannot be opened, Fill returns without a sign and the disk stays as it was.
  if (fd < 0) return;
  const std::vector<char> block(64 * 1024, 'x');
  // Whole 64 KiB blocks go in until a write fails. Each failure then halves the size (65536,
  // 32768, …, 1, 0), so the last few bytes are taken too before the loop ends.
  for (size_t size = block.size(); size > 0;) {
    if (::write(fd, block.data(), size) < 0) size /= 2;  // the last bytes a smaller write takes
  }
  ::close(fd);
}

void SmallDisk::Free() {
  std::error_code error;
  std::filesystem::remove(folder_ / kFiller, error);
}

}  // namespace folvex::test
