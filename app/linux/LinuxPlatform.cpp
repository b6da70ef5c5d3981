#include "app/linux/LinuxPlatform.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/Version.h"
#include "base/XdgFolders.h"

namespace folvex {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ExecutablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, with $HOME expanded; empty when not set there.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::ifstream in(base::XdgConfigHome(home) + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value.rfind('/', 0) == 0 ? value : "";  // a relative folder is ignored
  }
  return "";
}

// Where the lock lies without a runtime folder: a folder of the user's own, under the
// XDG state folder, rather than a fixed name in /tmp that another user could take
// first. Empty when there is no home to put it in.
std::string OwnLockFolder(const std::string& home) {
  std::string state = base::XdgVariable("XDG_STATE_HOME");
  if (state.empty() && !home.empty()) state = home + "/.local/state";
  if (state.empty()) return "";
  std::error_code ec;
  fs::create_directories(state, ec);  // a state folder that cannot be made fails the mkdir below
  const std::string folder = state + "/FolvexScan";
  mkdir(folder.c_str(), 0700);  // an existing folder is used as it is
  return folder;
}

}  // namespace

LinuxPlatform::LinuxPlatform(LinuxPlatformOptions options)
    : options_(std::move(options)), generator_(std::random_device{}()) {}

LinuxPlatform::~LinuxPlatform() {
  if (lockFd_ >= 0) close(lockFd_);
}

std::string LinuxPlatform::ProgramFolder() {
  if (!options_.programFolder.empty()) return options_.programFolder;
  return fs::path(ExecutablePath()).parent_path().string();
}

std::string LinuxPlatform::ProgramName() {
  if (!options_.programName.empty()) return options_.programName;
  return fs::path(ExecutablePath()).stem().string();
}

ProgramVersion LinuxPlatform::Version() {
  return {FOLVEX_VERSION_MAJOR, FOLVEX_VERSION_MINOR, FOLVEX_VERSION_REVISION};
}

std::string LinuxPlatform::HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

std::string LinuxPlatform::SpecialFolderPath(int32_t folderId) {
  const std::string home = HomeFolder();
  switch (folderId) {
    case kFolderDocuments: {
      std::string documents = base::XdgVariable("XDG_DOCUMENTS_DIR");
      if (documents.empty() && !home.empty()) documents = DocumentsFromUserDirs(home);
      if (documents.empty() && !home.empty()) documents = home + "/Documents";
      return documents;
    }
    case kFolderApplicationData: {
      std::string data = base::XdgVariable("XDG_DATA_HOME");
      if (data.empty() && !home.empty()) data = home + "/.local/share";
      if (data.empty()) return "";
      // The base folder belongs to the desktop, which creates it on first use.
      std::error_code ec;
      fs::create_directories(data, ec);  // judged by the is_directory below
      return fs::is_directory(data, ec) ? data : "";
    }
    default:
      return "";
  }
}

std::string LinuxPlatform::UserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

void LinuxPlatform::AdvanceClock(std::chrono::milliseconds by) {
  if (clockBase_) *clockBase_ += by;
}

void LinuxPlatform::SetClock(const LocalDateTime& start, bool running) {
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  tm.tm_isdst = -1;
  clockBase_ = std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(start.millisecond);
  clockSetAt_ = std::chrono::steady_clock::now();
  clockRunning_ = running;
}

LocalDateTime LinuxPlatform::Now() {
  auto now = std::chrono::system_clock::now();
  if (clockBase_) {
    now = *clockBase_;
    if (clockRunning_)
      now += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::steady_clock::now() -
                                                                             clockSetAt_);
  }
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

double LinuxPlatform::SecondsSinceMidnight() {
  const LocalDateTime t = Now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

void LinuxPlatform::Randomize(double seed) { generator_.seed(static_cast<std::mt19937::result_type>(seed * 1000)); }

double LinuxPlatform::Rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator_); }

bool LinuxPlatform::AcquireSingleInstance() {
  if (lockFd_ >= 0) return true;
  std::string path = options_.lockPath;
  if (path.empty()) {
    const std::string runtime = base::XdgVariable("XDG_RUNTIME_DIR");
    path = runtime.empty() ? OwnLockFolder(HomeFolder()) + "/" + ProgramName() + ".lock"
                           : runtime + "/" + ProgramName() + "-" + std::to_string(geteuid()) + ".lock";
  }
  lockPath_ = path;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock can be had: do not keep the station from running
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);  // nothing was written through it: no close error can lose data
    return false;
  }
  lockFd_ = fd;
  // The holder's process number, so that a second start can ask it to show its window.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Without it a second start only cannot bring this window forward.
  }
  return true;
}

void LinuxPlatform::ProvideRuntimeFolder() {
  if (!base::XdgVariable("XDG_RUNTIME_DIR").empty()) return;
  const std::string folder = OwnLockFolder(HomeFolder());
  struct stat info {};
  // Only a folder of this user's alone, as a runtime folder must be.
  if (folder.empty() || lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 0777) != 0700)
    return;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // fails only out of memory: Qt then warns, nothing worse
}

bool LinuxPlatform::ShowRunningCopy() {
  if (lockPath_.empty()) return false;
  std::ifstream in(lockPath_);
  long pid = 0;
  if (!(in >> pid) || pid <= 0 || pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}

}  // namespace folvex
