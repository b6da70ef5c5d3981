/*
 * Sets up each test's station before any window exists. It fixes the clock on a Wednesday, writes
 * a Scanners.ini that enables only the virtual scanner, and writes a serverpath.txt naming the
 * server root. It then puts the scanner library into the ports. Start builds a window and runs
 * Form_Load, as a program start would.
 */
#include "tests/destinations/DestinationsTest.h"

#include <filesystem>

namespace folvex::test {

namespace fs = std::filesystem;

DestinationsTest::DestinationsTest() : server(root / "server") {
  platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);  // a Wednesday; pauses need a running clock
  WriteFile(home / ".config/FolvexScan/Scanners.ini",
            "[Scanners]\r\nVirtualScanner=1\r\nSaneDevices=0\r\nDefaultSource=Folvex Virtual Scanner\r\n");
  WriteFile(Working() / "serverpath.txt", server.string());
  ports.twain = &scanners;
  scoped_ = std::make_unique<ScopedPorts>(ports);
}

std::unique_ptr<frmScanner> DestinationsTest::Start() {
  auto window = std::make_unique<frmScanner>();
  window->Form_Load();
  return window;
}

std::string DestinationsTest::Log() const {
  // The log file is named by weekday, so the clock set in the constructor fixes it to Wednesday's
  // file.
  return ReadFile(Working() / "FolvexScan/Log Files/FolvexScan_Wednesday.log");
}

void DestinationsTest::MakeFolders(const fs::path& parent, std::initializer_list<std::string> names) {
  fs::create_directories(parent);
  for (const std::string& name : names) fs::create_directories(parent / name);
}

void DestinationsTest::WriteSetupIni(const std::string& lines) {
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\n" + lines);
}

}  // namespace folvex::test
