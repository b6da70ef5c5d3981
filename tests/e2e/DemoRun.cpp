// folvex-demo-run SCREENSHOT.png: one scan job through the real station window, for a
// machine without a person at it. In the environment the caller prepared (a home with
// serverpath.txt, a server folder with FilesToArchive/<users>, Scanners.ini naming the
// default source) it starts the station, picks the first user in "Scan to User", scans
// one job, saves a picture of the window in the job (the last page in the preview),
// closes the job and leaves through File > Exit.
// It prints "PDF: <path>" and "Screenshot: <path>"; on a failure, or after 120 seconds,
// one line on stderr and a non-zero exit.
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "settings/StationFolders.h"
#include "tests/e2e/StationDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using folvex::e2e::StationDriver;

constexpr auto kOverallLimit = 120s;
constexpr const char* kProgram = "folvex-demo-run";

// What the run is doing, for the line printed when time runs out.
std::atomic<const char*> stage{"starting"};

// Ends the process when the run takes too long, whatever the window is doing.
void Watchdog() {
  std::this_thread::sleep_for(kOverallLimit);
  std::fprintf(stderr, "%s: no result after %lld s (while %s)\n", kProgram,
               static_cast<long long>(kOverallLimit.count()), stage.load());
  std::fflush(stderr);
  _exit(3);
}

// The offscreen platform says at each window that it passes no size hints on: no news
// for anyone reading the demo's output. Every other message goes through.
QtMessageHandler qtMessages = nullptr;
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!message.contains("does not support propagateSizeHints")) qtMessages(type, context, message);
}

std::set<fs::path> PdfsIn(const fs::path& folder) {
  std::set<fs::path> pdfs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".pdf") pdfs.insert(entry.path());
  return pdfs;
}

// The boxes the station showed, for a failure line: the station says best what went wrong.
std::string Said(const StationDriver& station) {
  std::string said;
  for (const auto& box : station.Boxes()) said += " [the station said: " + box.text + "]";
  return said;
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

void Run(StationDriver& station, const fs::path& screenshot) {
  stage = "starting the station";
  switch (station.Start()) {
    case StationDriver::Started::Ready:
      break;
    case StationDriver::Started::AlreadyRunning:
      Fail("another FolvexScan is running for this user");
    case StationDriver::Started::EndedInStartUp:
      Fail("the station ended during start-up" + Said(station));
  }
  stage = "waiting for the scanner";
  if (!station.WaitForText("lblStatus", "Current Scanner:"))
    Fail("the station found no scanner: \"" + station.Text("lblStatus") + "\"" + Said(station));

  stage = "picking the user";
  // The list begins with "Local Inbox" unless the station scans to a remote folder.
  std::vector<std::string> users = station.Entries("cmbScanTo");
  if (!users.empty() && users.front() == "Local Inbox") users.erase(users.begin());
  if (users.empty()) Fail("\"Scan to User\" lists no user inbox");
  station.Choose("cmbScanTo", users.front());
  const fs::path inbox = station.Model().folders.sTargetPath;
  const std::set<fs::path> before = PdfsIn(inbox);

  stage = "scanning";
  // A title prompt left on by an earlier run is answered with no title.
  station.Answer("Enter the document title", "OK");
  station.Click("CmdStartJob");
  if (!station.WaitUntil([&] { return station.Enabled("cmdCloseJob"); }, 60s))
    Fail("the scan job did not end with pages to close: \"" + station.Text("lblStatus") + "\"" + Said(station));

  stage = "saving the screenshot";
  if (!station.Screenshot().save(QString::fromStdString(screenshot.string()), "PNG"))
    Fail("cannot write the screenshot " + screenshot.string());

  stage = "closing the job";
  station.Click("cmdCloseJob");
  fs::path pdf;
  const bool delivered = station.WaitUntil([&] {
    for (const fs::path& file : PdfsIn(inbox))
      if (!before.count(file)) pdf = file;
    return !pdf.empty();
  });
  if (!delivered) Fail("no PDF arrived in " + inbox.string() + Said(station));
  if (!station.WaitForText("lblStatus", "Current Scanner:"))
    Fail("the station did not return to ready: \"" + station.Text("lblStatus") + "\"");

  stage = "leaving through File > Exit";
  if (!station.Exit()) Fail("the station did not end after File > Exit");
  std::printf("PDF: %s\nScreenshot: %s\n", pdf.c_str(), fs::absolute(screenshot).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCREENSHOT.png\n", kProgram);
    return 2;
  }
  std::thread(Watchdog).detach();
  qtMessages = qInstallMessageHandler(QuietMessages);
  // As the station does: its own private runtime folder where the session has none.
  folvex::LinuxPlatform().ProvideRuntimeFolder();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    // The station's name in its log and lock, its program folder this program's own.
    StationDriver station(folvex::LinuxPlatformOptions{"", "FolvexScan", ""});
    Run(station, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
  return 0;
}
