// The platform's process side on Linux: the running programs read from /proc, and
// programs started in a session of their own.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/linux/LinuxPlatform.h"
#include "diagnostics/StationError.h"

extern char** environ;

namespace folvex {

namespace {

bool IsProcessId(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// Reads the first argument of a process (up to its NUL) into buffer; its length, 0
// when there is none or it cannot be read.
size_t FirstArgument(int procFd, const char* cmdlinePath, char* buffer, size_t size) {
  const int fd = openat(procFd, cmdlinePath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t count = read(fd, buffer, size);
  close(fd);
  if (count <= 0) return 0;
  const void* end = std::memchr(buffer, '\0', static_cast<size_t>(count));
  return end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : static_cast<size_t>(count);
}

// Frees the attributes of a spawn however it ends.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

int32_t LinuxPlatform::PlatformId() {
  char target[PATH_MAX];
  return readlink("/proc/self/exe", target, sizeof target) > 0 ? kPlatformProcessPaths : kPlatformUnknown;
}

void LinuxPlatform::ListRunningPrograms(const std::function<void(std::string_view name)>& visit) {
  const int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (procFd < 0) throw ErrorFromErrno(errno);
  DIR* proc = fdopendir(procFd);
  if (proc == nullptr) {
    const int err = errno;
    close(procFd);
    throw ErrorFromErrno(err);
  }
  char path[32];
  char name[PATH_MAX];
  while (const dirent* entry = readdir(proc)) {
    if (!IsProcessId(entry->d_name) || std::strlen(entry->d_name) > 20) continue;
    std::strcpy(path, entry->d_name);
    char* leaf = path + std::strlen(path);
    std::strcpy(leaf, "/exe");
    const ssize_t length = readlinkat(procFd, path, name, sizeof name);
    if (length > 0) {
      visit(std::string_view(name, static_cast<size_t>(length)));
    } else if (errno == ENOENT) {
      // A kernel thread, a process that has ended (a zombie included) or one that is
      // gone: it has no arguments either.
      continue;
    }
    std::strcpy(leaf, "/cmdline");
    const size_t argument = FirstArgument(procFd, path, name, sizeof name);
    if (argument > 0) visit(std::string_view(name, argument));
  }
  closedir(proc);
}

void LinuxPlatform::StartProgram(const std::string& path) {
  SpawnSetup setup;
  // The program gets a session of its own, default signal handling, no blocked signals
  // and no input: it must outlive the station and not share its terminal.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, environ);
  if (err != 0) throw ErrorFromErrno(err);
  // Nobody waits for the program; this thread collects its exit status when it ends, so
  // that no zombie is left behind.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace folvex
