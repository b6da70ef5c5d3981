// The cost of one tick of the one-second timer in local OCR mode on a busy desktop: the
// tick shows MessageSC.txt, looks at Run.000 and walks the whole process list to see
// that the local OCR program still runs. The argument is the number of extra processes
// (sleeping children) running beside whatever the machine already runs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "ocr/OcrState.h"
#include "ocr/ProcessList.h"
#include "ports/Ports.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "tests/support/ScriptedDesktop.h"
#include "window/frmScanner.h"

extern char** environ;

namespace folvex {
namespace {

namespace fs = std::filesystem;

// Sleeping children in one process group, ended together.
class SleepingProcesses {
 public:
  void Start(const std::string& program, const std::string& argv0) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, group_);
    std::string name = argv0;
    std::string seconds = "600";
    char* argv[] = {name.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (err != 0) throw std::runtime_error("cannot start " + program);
    if (group_ == 0) group_ = pid;
    pids_.push_back(pid);
  }
  ~SleepingProcesses() {
    if (group_ != 0) kill(-group_, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

 private:
  pid_t group_ = 0;
  std::vector<pid_t> pids_;
};

// A station in local OCR mode on a home folder of its own, its local OCR program
// running (a copy of sleep installed as FolvexOcr.exe).
class LocalModeStation {
 public:
  explicit LocalModeStation(int extraProcesses) {
    char pattern[] = "/tmp/folvex-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    const fs::path home = root_ / "home";
    const fs::path program = root_ / "program";
    fs::create_directories(home);
    fs::create_directories(program);
    if (const char* h = std::getenv("HOME")) savedHome_ = h;
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
    platform_ = std::make_unique<LinuxPlatform>(
        LinuxPlatformOptions{program.string(), "FolvexScan", (root_ / "instance.lock").string()});
    ports_ = std::make_unique<ScopedPorts>(PortSet{platform_.get(), &desktop_, &fileSystem_, nullptr, nullptr});

    fs::copy_file("/bin/sleep", program / "FolvexOcr.exe");
    processes_.Start((program / "FolvexOcr.exe").string(), (program / "FolvexOcr.exe").string());
    for (int i = 0; i < extraProcesses; ++i) processes_.Start("/bin/sleep", "sleep");

    form.folders.sTempSettingsPath = GetTempSettingsPath();
    form.folders.sTempPath = form.folders.sTempSettingsPath + "/ScanTemp";
    form.ocrState.sOCRMode = ocr::OcrMode::Local;
    form.chkOCR.SetValue(1);
    std::ofstream(form.folders.sTempSettingsPath + "/MessageSC.txt") << "Job 7: 3 page(s) recognised.\r\n";
    std::ofstream(form.folders.sTempSettingsPath + "/Run.000");
    if (!ProgramLoaded("FolvexOCR.exe")) throw std::runtime_error("the local OCR program is not seen running");
    // On a desktop nearly every process has been running for a while: let the new
    // ones settle past the time the process list gives a starting program.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ProgramLoaded("FolvexOCR.exe");
  }
  ~LocalModeStation() {
    ports_.reset();
    setenv("HOME", savedHome_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  frmScanner form;

 private:
  fs::path root_;
  std::string savedHome_;
  std::unique_ptr<LinuxPlatform> platform_;
  LinuxFileSystem fileSystem_;
  test::ScriptedDesktop desktop_;
  std::unique_ptr<ScopedPorts> ports_;
  SleepingProcesses processes_;
};

int RunningProcesses() {
  int count = 0;
  DIR* proc = opendir("/proc");
  while (const dirent* entry = proc ? readdir(proc) : nullptr)
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') ++count;
  if (proc) closedir(proc);
  return count;
}

void BM_TickInLocalMode(benchmark::State& state) {
  LocalModeStation station(static_cast<int>(state.range(0)));
  for (auto _ : state) station.form.Timer1_Timer();
  state.counters["processes"] = RunningProcesses();
}
BENCHMARK(BM_TickInLocalMode)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ProgramLoaded(benchmark::State& state) {
  LocalModeStation station(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ProgramLoaded("FolvexOCR.exe"));
  state.counters["processes"] = RunningProcesses();
}
BENCHMARK(BM_ProgramLoaded)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folvex

BENCHMARK_MAIN();
