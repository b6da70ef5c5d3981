/*
 * Builds each test's sandbox. A fresh temporary root holds the home and program folders, and HOME
 * points at that home with the XDG variables unset. The Linux platform keeps its lock under the
 * root, and the ports stay bound for the fixture's life. Teardown puts HOME back and deletes the
 * root.
 */
#include "tests/support/StationTest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "scanner/library/ScannerLog.h"

namespace folvex::test {

namespace fs = std::filesystem;

// Only a StationError is caught; any other exception goes on to the test.
int32_t ErrorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const base::StationError& e) {
    return e.number();
  }
  return 0;
}

// Page-file failures go to the scanner's failure log.
StationTest::StationTest() : pageFiles([](const std::string& reason) { scanner::library::ScannerFailure(reason); }) {
  char pattern[] = "/tmp/folvex-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable array and not a
  // literal.
  root = mkdtemp(pattern);
  home = root / "home";
  programFolder = root / "program";
  fs::create_directories(home);
  fs::create_directories(programFolder);
  if (const char* h = std::getenv("HOME")) savedHome_ = h;
  setenv("HOME", home.c_str(), 1);
  // With these unset, none of them can point outside the temporary home.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
  platform = std::make_unique<LinuxPlatform>(
      LinuxPlatformOptions{programFolder.string(), "FolvexScan", (root / "instance.lock").string()});
  ports = PortSet{platform.get(), &desktop, &fileSystem, nullptr, &imaging, nullptr, &pageFiles, &diagnostics};
  // The scoped binding is made only once every port object it names is built.
  scopedPorts_ = std::make_unique<ScopedPorts>(ports);
}

StationTest::~StationTest() {
  // The ports are released first, while the objects they point at still live.
  scopedPorts_.reset();
  setenv("HOME", savedHome_.c_str(), 1);
  std::error_code ec;
  // Read-only files a test made must not keep the folder from going.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

std::string StationTest::WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  // The temporary stream flushes and closes at the end of this statement, before the path is
  // returned.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

void StationTest::ClockMovesWithEvents(std::chrono::milliseconds step) {
  platform->SetClock(platform->Now(), false);
  // The earlier handler is kept and still runs, so calls stack. For example, 10 ms and then 5 ms
  // moves the clock 15 ms at each DoEvents.
  desktop.onDoEvents = [this, step, before = std::move(desktop.onDoEvents)] {
    platform->AdvanceClock(step);
    if (before) before();
  };
}

std::string StationTest::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace folvex::test
