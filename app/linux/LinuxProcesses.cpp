// The platform's process side on Linux: the running programs read from /proc, and
// programs started in a session of their own.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "app/linux/LinuxPlatform.h"
#include "base/StationError.h"

extern char** environ;

namespace folvex {

namespace {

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
  runningPrograms_.Visit(visit);
  std::erase_if(started_, [](const StartedProgram& program) { return !*program.alive; });
  for (const StartedProgram& program : started_) visit(program.path);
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
  // A file of another system (a Windows program) is no error the station has a number
  // for; its description says what is wrong.
  if (err == ENOEXEC)
    throw base::StationError(base::kErrPathFileAccess, "Exec format error, not a program this system can run");
  if (err != 0) throw base::ErrorFromErrno(err);
  // Nobody waits for the program; this thread collects its exit status when it ends, so
  // that no zombie is left behind.
  auto alive = std::make_shared<std::atomic<bool>>(true);
  started_.push_back({path, alive});
  std::thread([pid, alive] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    *alive = false;
  }).detach();
}

}  // namespace folvex
