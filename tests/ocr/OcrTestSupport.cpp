/*
 * Implements the OCR test fixture and its helpers: a polling wait, a check that a process is gone
 * through /proc, an inotify-based write counter, and OcrTest. OcrTest points the form at a
 * temporary working folder with a ScanTemp folder beneath it. Installed programs, whether copies
 * or shell scripts, each append "started <pid>" to FolvexOcr.journal in their folder, and the
 * folder is remembered in standInFolders_. JournalLines and StartedStandIns parse that journal,
 * and the destructor kills every process id found in every remembered folder.
 */
#include "tests/ocr/OcrTestSupport.h"

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "ocr/OcrState.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"

#ifndef FOLVEX_STANDIN_OCR
#error "FOLVEX_STANDIN_OCR names the built stand-in OCR program"
#endif

namespace folvex::test {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // Past the deadline the condition is asked once more, so one that turned true during the last
    // sleep still counts as success.
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool ProcessGone(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

WriteCounter::WriteCounter(const std::string& folder, const std::string& name)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(name) {
  // Creations and deletions are watched too: the kernel merges identical events that
  // follow each other unread, so two writes in a row would count as one.
  if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0)
    ADD_FAILURE() << "cannot watch " << folder;
}

WriteCounter::~WriteCounter() {
  if (fd_ >= 0) close(fd_);
}

int WriteCounter::Count() {
  // Aligned so each event record can be read in place; the loop drains the nonblocking descriptor
  // until read gives no more, and count_ accumulates across calls.
  alignas(inotify_event) char buffer[4096];
  ssize_t length;
  while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Only completed writes or renames of the watched name count; the IN_CREATE and IN_DELETE
      // events are read and dropped here.
      if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && event->len > 0 && name_ == event->name) ++count_;
      // Each record is the fixed header followed by len bytes of padded name.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return count_;
}

OcrTest::OcrTest() {
  work = GetTempSettingsPath();
  scanTemp = work + "/ScanTemp";
  fs::create_directories(scanTemp);
  form.folders.sTempSettingsPath = work;
  form.folders.sTempPath = scanTemp;
  form.ocrState.sOCRLanguage = "English";
}

void OcrTest::UseVirtualScanner(const std::string& virtualScannerLines) {
  // The [VirtualScanner] section header is written only when lines are given; all lines end in
  // CRLF.
  WriteScannersIni("[Scanners]\r\nVirtualScanner=1\r\nSaneDevices=0\r\nDefaultSource=Folvex Virtual Scanner\r\n" +
                   (virtualScannerLines.empty() ? "" : "[VirtualScanner]\r\n" + virtualScannerLines));
  ports.twain = &twain;
  // Built after ports.twain is set, so the installed port set carries the library for the
  // fixture's lifetime.
  withScanner_ = std::make_unique<ScopedPorts>(ports);
}

OcrTest::~OcrTest() {
  // The stand-ins run in sessions of their own: end every one that started.
  for (const std::string& folder : standInFolders_)
    for (pid_t pid : StartedStandIns(folder)) {
      // A folder installed twice is walked twice, and killing a pid that already ended only fails,
      // so duplicates do no harm.
      kill(pid, SIGKILL);
      EXPECT_TRUE(WaitFor([pid] { return ProcessGone(pid); })) << "stand-in " << pid << " left behind";
    }
}

std::string OcrTest::InstallStandIn(const std::string& name, const std::string& folder) {
  const fs::path target = fs::path(folder.empty() ? programFolder.string() : folder);
  fs::create_directories(target);
  fs::copy_file(FOLVEX_STANDIN_OCR, target / name, fs::copy_options::overwrite_existing);
  WriteFile(target / "RTK.dll", "");
  // Remembered so the destructor reads this folder's journal and ends what started from it.
  standInFolders_.push_back(target.string());
  return (target / name).string();
}

std::string OcrTest::InstallScript(const std::string& body) {
  const fs::path program = programFolder / "FolvexOcr.exe";
  // $$ is the shell's own pid, so the first line matches what StartedStandIns parses, as in
  // "started 1234".
  WriteFile(program, "#!/bin/sh\necho started $$ >> '" + (programFolder / "FolvexOcr.journal").string() + "'\n" + body);
  // Owner may execute, which both StartProgram and posix_spawn need.
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  WriteFile(programFolder / "RTK.dll", "");
  standInFolders_.push_back(programFolder.string());
  return program.string();
}

std::vector<std::string> OcrTest::JournalLines(const std::string& folder) const {
  // A missing journal leaves the stream failed, so the list comes back empty.
  std::ifstream in(fs::path(folder.empty() ? programFolder.string() : folder) / "FolvexOcr.journal");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<pid_t> OcrTest::StartedStandIns(const std::string& folder) const {
  std::vector<pid_t> pids;
  const std::string started = "started ";
  for (const std::string& line : JournalLines(folder))
    if (line.rfind(started, 0) == 0) pids.push_back(std::stoi(line.substr(started.size())));
  return pids;
}

std::vector<pid_t> OcrTest::WaitForStandIns(size_t count, const std::string& folder) {
  // The wait's own result is ignored; callers check the size of what comes back.
  WaitFor([&] { return StartedStandIns(folder).size() >= count; });
  return StartedStandIns(folder);
}

void OcrTest::SetOcrState(ocr::OcrMode mode, bool ticked) {
  form.ocrState.sOCRMode = mode;
  form.chkOCR.SetValue(ticked ? 1 : 0);
}

}  // namespace folvex::test
