/*
 * Gives each end-to-end test a throwaway world under one temporary folder. The constructor saves
 * the home variables, points them at folders it creates there, and writes the server path and
 * scanner settings before any launch. The destructor ends the station first, then restores the
 * saved variables and deletes the folder. Launch builds a StationDriver on the program folder and
 * ExitStation ends it through the menu. The remaining helpers read what the station left behind:
 * inbox PDFs, log text, command states and pdfinfo fields.
 */
#include "tests/e2e/EndToEndTest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace folvex::e2e {

namespace fs = std::filesystem;

namespace {
// The variables that lead a program to a home: each test gets its own.
constexpr const char* kHomeVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",    "XDG_STATE_HOME",
                                          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR"};
}  // namespace

EndToEndTest::EndToEndTest() {
  char pattern[] = "/tmp/folvex-e2e-XXXXXX";
  // mkdtemp replaces the six X's in place and creates the folder, so the pattern must be a
  // writable array.
  root = mkdtemp(pattern);
  home = root / "home";
  server = root / "server";
  programFolder = root / "program";
  for (const char* name : kHomeVariables) {
    const char* value = std::getenv(name);
    // An unset variable is saved as nullopt, not as an empty string, so the destructor can unset
    // it again rather than leave it set to empty.
    savedEnvironment_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  const fs::path runtime = root / "runtime";
  for (const fs::path& folder :
       {home / ".config", home / ".local/share", home / ".local/state", home / ".cache", runtime, programFolder,
        server / "FilesToArchive/Alice", server / "FilesToArchive/Bob"})
    fs::create_directories(folder);
  chmod(runtime.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  // Working() lies under the new home, so the folders above must exist first; the station finds
  // the server root through this file.
  WriteFile(Working() / "serverpath.txt", server.string());
  UseSource(kVirtualScanner);
}

EndToEndTest::~EndToEndTest() {
  // The station ends before the environment is restored and the folder removed, so it never runs
  // against the outer home or a deleted tree.
  station.reset();
  for (const auto& [name, value] : savedEnvironment_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

void EndToEndTest::UseSource(const std::string& source, const std::string& virtualLines) {
  // Only kSaneTestDevice turns on SaneDevices=1; any other source writes 0, so SANE devices are
  // listed only when a test asks for SANE's test device.
  WriteFile(home / ".config/FolvexScan/Scanners.ini",
            "[Scanners]\nDefaultSource=" + source + "\nVirtualScanner=1\nSaneDevices=" +
                (source == kSaneTestDevice ? "1" : "0") + "\n[VirtualScanner]\n" + virtualLines);
}

StationDriver& EndToEndTest::Launch() {
  station = std::make_unique<StationDriver>(LinuxPlatformOptions{programFolder.string(), "FolvexScan", ""});
  EXPECT_EQ(station->Start(), StationDriver::Started::Ready);
  EXPECT_TRUE(station->WaitForText("lblStatus", "Current Scanner: ")) << station->Text("lblStatus");
  return *station;
}

void EndToEndTest::ExitStation() {
  ASSERT_TRUE(station->Exit());
  station.reset();
}

fs::path EndToEndTest::Inbox(const std::string& user) const { return server / "FilesToArchive" / user; }

std::vector<std::string> EndToEndTest::PdfsIn(const fs::path& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare against a fixed vector, and a
  // missing folder gives an empty list instead of throwing.
  std::sort(names.begin(), names.end());
  return names;
}

std::string EndToEndTest::Log() const {
  std::string text;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Working() / "FolvexScan/Log Files", ec))
    if (entry.path().extension() == ".log") text += ReadFile(entry.path());
  return text;
}

std::vector<bool> EndToEndTest::JobCommands() {
  // The order Start, Add Pages, Cancel Scan, Close Scan Job must match kReady and kOpen, which are
  // compared element by element.
  return {station->Enabled("CmdStartJob"), station->Enabled("cmdAddPages"), station->Enabled("cmdCancelScan"),
          station->Enabled("cmdCloseJob")};
}

std::string EndToEndTest::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void EndToEndTest::WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string EndToEndTest::Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // The loop reads until fread returns 0, at end of output or on error; a failed popen leaves
    // the result empty.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::map<std::string, std::string> EndToEndTest::PdfInfo(const fs::path& pdf) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(Output("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // For "Pages:          3" the key is "Pages" and the value "3"; nothing after the colon gives
    // "", and a repeated key keeps its last value.
    const size_t value = line.find_first_not_of(' ', colon + 1);
    fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return fields;
}

}  // namespace folvex::e2e
