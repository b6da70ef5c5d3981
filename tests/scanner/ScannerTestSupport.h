#pragma once
// Helpers for the scanner library's tests: Scanners.ini in the test's home, facts and
// pixels of written TIFF files, the debug log, and stderr caught while a call runs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/window/frmScanner.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/support/StationTest.h"

namespace folvex::test {

struct TiffFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 0;
  uint16_t samplesPerPixel = 0;
  uint16_t compression = 0;
  uint16_t photometric = 0;
  float xDpi = 0;
  float yDpi = 0;
  uint32_t strips = 0;
  uint32_t pages = 0;
  bool hasJpegTables = false;
};

TiffFacts ReadTiffFacts(const std::string& path);
// The first page as RGBA pixels, top row first.
std::vector<uint32_t> ReadTiffPixels(const std::string& path);
// The first strip's bytes as stored.
std::string ReadRawStrip(const std::string& path);

// Opens the default source for quick runs as the station sets them up: dialog hidden,
// multi-transfer, stop on empty, A6 pages at 100 dpi. False when it could not.
bool OpenForQuickRuns(ScannerLibrary& library);
// Acquires pages into stem1.tif, stem2.tif, ... until the run is over; the files of
// the pages delivered.
std::vector<std::string> AcquireRun(ScannerLibrary& library, const std::string& stem);

// The configuration that makes SANE's "test" backend, and only it, the SANE devices of
// a process: two devices with a scan surface of 300 mm square.
std::map<std::string, std::string> SaneTestBackendFiles();

// What the call wrote to file descriptor 2.
std::string StderrOf(const std::function<void()>& call);

// SANE reads its configuration folder once a process, so one folder, named by
// SANE_CONFIG_DIR, serves every test of an executable: its files and their texts.
class SaneConfigEnvironment : public ::testing::Environment {
 public:
  explicit SaneConfigEnvironment(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  void SetUp() override;
  void TearDown() override;

 private:
  std::map<std::string, std::string> files_;
  std::filesystem::path folder_;
};

class ScannerTest : public StationTest {
 protected:
  // Replaces Scanners.ini with this text.
  void WriteScannersIni(const std::string& text);
  // A file name inside the test's folder.
  std::string OutputPath(const std::string& name) const;
  // Starts the debug log; LogText() reads it back.
  void StartLog();
  std::string LogText() const;
};

// The station on the real scanner library, set up per case through Scanners.ini.
class StationScannerTest : public ScannerTest {
 protected:
  StationScannerTest();

  // The working folder, ~/.local/share/FolvexTemp.
  std::filesystem::path Working() const;
  // Replaces Settings.ini in the working folder with this text.
  void WriteSettings(const std::string& text);
  // Runs start-up on a fresh window, as the program does.
  frmScanner& StartUp();
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const;

  TwainScannerLibrary library;
  std::unique_ptr<frmScanner> window;

 private:
  std::unique_ptr<ScopedPorts> withLibrary_;
};

}  // namespace folvex::test
