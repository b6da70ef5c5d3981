#pragma once
// A fixture for station tests: a temporary HOME with its XDG folders, a program folder
// of its own, the real Linux platform, file system, imaging back end and page-file
// operations, and the scripted desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/DebugLogStart.h"
#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "diagnostics/RunDiagnostics.h"
#include "jobs/imaging/PageImaging.h"
#include "pdf/PageFileOperations.h"
#include "ports/Ports.h"
#include "tests/support/ScriptedDesktop.h"

namespace folvex::test {

// The number of the StationError that action throws; 0 when it throws none.
int32_t ErrorNumberOf(const std::function<void()>& action);

class StationTest : public ::testing::Test {
 protected:
  StationTest();
  ~StationTest() override;

  // Writes a file (folders created as needed) and returns its path.
  std::string WriteFile(const std::filesystem::path& path, const std::string& content);
  static std::string ReadFile(const std::filesystem::path& path);
  // From here on the station's clock stands still and moves by step at each call to
  // process pending events, so that the station's pauses pass without real time passing.
  void ClockMovesWithEvents(std::chrono::milliseconds step);

  std::filesystem::path root;           // everything the test touches lies under here
  std::filesystem::path home;           // $HOME
  std::filesystem::path programFolder;  // where Setup.ini is looked for
  std::unique_ptr<LinuxPlatform> platform;
  LinuxFileSystem fileSystem;
  ScriptedDesktop desktop;
  PageImaging imaging;
  pdf::PageFileOperations pageFiles;        // failures logged as the station logs them
  diagnostics::RunDiagnostics diagnostics;  // the run's debug log and exit status
  PortSet ports;

 private:
  std::unique_ptr<ScopedPorts> scopedPorts_;
  std::string savedHome_;
};

}  // namespace folvex::test
