#include "app/linux/RunningPrograms.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/StationError.h"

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

// The arguments of a process (argv[0] first); none when they cannot be read.
std::vector<std::string> Arguments(int procFd, const char* pid) {
  char path[NAME_MAX + sizeof "/exe"];  // a process number, or any name readdir gives
  std::snprintf(path, sizeof path, "%s/cmdline", pid);
  const int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[2 * PATH_MAX];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  close(fd);  // only read: a close error loses nothing
  std::vector<std::string> arguments;
  for (ssize_t at = 0; at < count && arguments.size() < 3;) {
    const size_t length = strnlen(buffer + at, static_cast<size_t>(count - at));
    arguments.emplace_back(buffer + at, length);
    at += static_cast<ssize_t>(length) + 1;
  }
  return arguments;
}

// The script an interpreter runs: a "#!" file is started as the interpreter with the
// script's path as its first argument (after one option the "#!" line may give). Empty
// when the process runs no script.
std::string ScriptPath(int procFd, const char* pid, const std::vector<std::string>& arguments) {
  size_t at = 1;
  if (at < arguments.size() && arguments[at].rfind('-', 0) == 0) ++at;
  if (at >= arguments.size() || arguments[at].empty()) return "";
  const std::string& script = arguments[at];
  const std::string opened = script[0] == '/' ? script : std::string(pid) + "/cwd/" + script;
  const int fd = openat(procFd, opened.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return "";
  char start[2] = {};
  const bool isScript = read(fd, start, 2) == 2 && start[0] == '#' && start[1] == '!';
  close(fd);  // only read: a close error loses nothing
  return isScript ? script : "";
}

// The OCR service runs the local OCR program's executable as "<program> serve ROOT":
// it is not the local program, which runs without arguments.
constexpr const char* kOcrServiceArgument = "serve";

}  // namespace

void RunningPrograms::Visit(const std::function<void(std::string_view name)>& visit) {
  const int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (procFd < 0) throw base::ErrorFromErrno(errno);
  DIR* proc = fdopendir(procFd);
  if (proc == nullptr) {
    const int err = errno;
    close(procFd);  // only read; the fdopendir failure is the one reported
    throw base::ErrorFromErrno(err);
  }
  const uint64_t walk = ++walks_;
  const auto now = std::chrono::steady_clock::now();
  char path[NAME_MAX + sizeof "/exe"];  // a process number, or any name readdir gives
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
    if (changed || now - known.firstSeen < kStarting) {
      const std::vector<std::string> arguments = Arguments(procFd, entry->d_name);
      known.argument = arguments.empty() ? "" : arguments[0];
      known.script = ScriptPath(procFd, entry->d_name, arguments);
      known.service = arguments.size() > 1 && arguments[1] == kOcrServiceArgument;
    }
    known.walk = walk;
    if (known.service) continue;

    visit(known.executable);
    if (!known.argument.empty()) visit(known.argument);
    if (!known.script.empty()) visit(known.script);
  }
  closedir(proc);
  std::erase_if(known_, [walk](const auto& item) { return item.second.walk != walk; });
}

}  // namespace folvex
