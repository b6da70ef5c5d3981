#include "app/linux/RunningPrograms.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/StationError.h"

namespace folvex {

namespace {

// How long a process counts as new: while it starts it may still rename itself.
constexpr auto kStarting = std::chrono::seconds(3);

bool IsProcessId(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > 10) return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// The first argument of a process (up to its NUL); empty when it has none or it
// cannot be read.
std::string FirstArgument(int procFd, const char* pid) {
  char path[32];
  std::snprintf(path, sizeof path, "%s/cmdline", pid);
  const int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[PATH_MAX];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  close(fd);
  if (count <= 0) return "";
  return std::string(buffer, strnlen(buffer, static_cast<size_t>(count)));
}

}  // namespace

void RunningPrograms::Visit(const std::function<void(std::string_view name)>& visit) {
  const int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (procFd < 0) throw ErrorFromErrno(errno);
  DIR* proc = fdopendir(procFd);
  if (proc == nullptr) {
    const int err = errno;
    close(procFd);
    throw ErrorFromErrno(err);
  }
  const uint64_t walk = ++walks_;
  const auto now = std::chrono::steady_clock::now();
  char path[32];
  char executable[PATH_MAX];
  while (const dirent* entry = readdir(proc)) {
    if (!IsProcessId(entry->d_name)) continue;
    std::snprintf(path, sizeof path, "%s/exe", entry->d_name);
    const ssize_t length = readlinkat(procFd, path, executable, sizeof executable);
    if (length <= 0) continue;
    const std::string_view exe(executable, static_cast<size_t>(length));

    Known& known = known_[static_cast<pid_t>(std::atoi(entry->d_name))];
    const bool changed = known.walk == 0 || known.inode != entry->d_ino || known.executable != exe;
    if (changed) {
      known.inode = entry->d_ino;
      known.executable.assign(exe);
      known.firstSeen = now;
    }
    if (changed || now - known.firstSeen < kStarting) known.argument = FirstArgument(procFd, entry->d_name);
    known.walk = walk;

    visit(known.executable);
    if (!known.argument.empty()) visit(known.argument);
  }
  closedir(proc);
  std::erase_if(known_, [walk](const auto& item) { return item.second.walk != walk; });
}

}  // namespace folvex
