#pragma once
// The platform port on Linux: /proc/self/exe, XDG folders, getpwuid, the local clock
// (which tests can set), a seeded generator, a flock-based single-instance lock, the
// process list from /proc and programs started with posix_spawn.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/linux/RunningPrograms.h"
#include "ports/Platform.h"

namespace folvex {

struct LinuxPlatformOptions {
  std::string programFolder;  // empty: the folder of the running executable
  std::string programName;    // empty: the executable's file name without extension
  std::string lockPath;       // empty: $XDG_RUNTIME_DIR/<name>-<uid>.lock, else
                              // $XDG_STATE_HOME (~/.local/state)/FolvexScan/<name>.lock
};

class LinuxPlatform : public Platform {
 public:
  explicit LinuxPlatform(LinuxPlatformOptions options = {});
  ~LinuxPlatform() override;

  std::string ProgramFolder() override;
  std::string ProgramName() override;
  ProgramVersion Version() override;
  std::string SpecialFolderPath(int32_t folderId) override;
  std::string UserName() override;
  std::string HomeFolder() override;
  LocalDateTime Now() override;
  double SecondsSinceMidnight() override;
  void Randomize(double seed) override;
  double Rnd() override;
  bool AcquireSingleInstance() override;
  int32_t PlatformId() override;
  void ListRunningPrograms(const std::function<void(std::string_view name)>& visit) override;
  void StartProgram(const std::string& path) override;

  // Asks the copy that holds the single-instance lock to bring its window to the front
  // (SIGUSR1 to the process the lock file names). The lock file, for messages.
  std::string LockPath() const { return lockPath_; }
  bool ShowRunningCopy();

  // Without $XDG_RUNTIME_DIR (a root shell, a session without a login manager) Qt warns
  // and falls back to a folder in /tmp; the lock's own 0700 folder is named instead.
  void ProvideRuntimeFolder();

  // Sets the local clock to start; with running it goes on ticking from there,
  // otherwise it stands still.
  void SetClock(const LocalDateTime& start, bool running);
  // Moves the clock that SetClock set by the given time.
  void AdvanceClock(std::chrono::milliseconds by);

 private:
  LinuxPlatformOptions options_;
  std::optional<std::chrono::system_clock::time_point> clockBase_;
  std::chrono::steady_clock::time_point clockSetAt_;
  bool clockRunning_ = false;
  std::mt19937 generator_;
  int lockFd_ = -1;
  std::string lockPath_;
  RunningPrograms runningPrograms_;
  // The programs this process started, while they live: each counts as running under
  // the path it was started from, whatever /proc shows for it.
  struct StartedProgram {
    std::string path;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  std::vector<StartedProgram> started_;
};

}  // namespace folvex
