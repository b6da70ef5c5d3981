/*
 * Mounts a tmpfs of the given size over a folder for the object's lifetime, unmounts it on
 * destruction, and can fill it to the last byte.
 */
#include "tests/jobs/SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace folvex::test {

SmallDisk::SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
  std::filesystem::create_directories(folder);
  const std::string options = "size=" + size + ",mode=0755";
  mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // A busy mount makes plain umount fail, so it is detached lazily instead.
  if (mounted_ && umount(folder_.c_str()) != 0) umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
  const std::string path = (folder_ / ".filler").string();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(64 * 1024, 'x');
  // The block halves from 64 KiB down to 1 byte, and each size is written until a write falls
  // short, so the remainder is filled byte-exactly.
  for (size_t size = block.size(); size > 0; size /= 2) {
    while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  close(fd);
}

}  // namespace folvex::test
