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

#include "ports/ScannerLibrary.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {

// The first device of SANE's test backend, as the station names it.
inline constexpr const char* kTestDevice = "Noname frontend-tester (test:0)";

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

// A source that passes every call on to the source it wraps; a test overrides the
// calls it watches.
class ProxySource : public scanner::library::ScanSource {
 public:
  explicit ProxySource(std::unique_ptr<scanner::library::ScanSource> inner) : inner_(std::move(inner)) {}
  const std::string& Name() const override { return inner_->Name(); }
  const scanner::library::SourceSettings& Settings() const override { return inner_->Settings(); }
  bool SelectFeeder(bool feeder) override { return inner_->SelectFeeder(feeder); }
  bool EnableDuplex(bool enable) override { return inner_->EnableDuplex(enable); }
  bool SetPixelType(int pixelType) override { return inner_->SetPixelType(pixelType); }
  bool SetBitDepth(int bits) override { return inner_->SetBitDepth(bits); }
  bool SetResolution(double dpi) override { return inner_->SetResolution(dpi); }
  bool SetPaperSize(int twss) override { return inner_->SetPaperSize(twss); }
  void ResetImageLayout() override { inner_->ResetImageLayout(); }
  bool FeederLoaded() override { return inner_->FeederLoaded(); }
  std::vector<SourceOption> OwnOptions() override { return inner_->OwnOptions(); }
  void ApplyOwnOption(const std::string& name, const std::string& value) override {
    inner_->ApplyOwnOption(name, value);
  }
  void ReloadOptions() override { inner_->ReloadOptions(); }
  void BeginBatch() override { inner_->BeginBatch(); }
  scanner::library::PageResult ScanPage(scanner::library::PageReceiver& receiver) override {
    return inner_->ScanPage(receiver);
  }
  void EndBatch() override { inner_->EndBatch(); }

 protected:
  std::unique_ptr<scanner::library::ScanSource> inner_;
};

// A receiver that passes every call on, with the test's look after each row.
class ProxyReceiver : public scanner::library::PageReceiver {
 public:
  ProxyReceiver(scanner::library::PageReceiver& inner, std::function<void()> afterRow)
      : inner_(inner), afterRow_(std::move(afterRow)) {}
  void Begin(const pages::PageShape& shape) override { inner_.Begin(shape); }
  void Row(const uint8_t* row) override {
    inner_.Row(row);
    afterRow_();
  }
  bool WaitForWarmUp() override { return inner_.WaitForWarmUp(); }

 private:
  scanner::library::PageReceiver& inner_;
  std::function<void()> afterRow_;
};

// A source whose rows the test looks at, on the scanning thread, after each has gone
// to the library.
class RowWatchingSource : public ProxySource {
 public:
  RowWatchingSource(std::unique_ptr<scanner::library::ScanSource> inner, std::function<void()> afterRow)
      : ProxySource(std::move(inner)), afterRow_(std::move(afterRow)) {}
  scanner::library::PageResult ScanPage(scanner::library::PageReceiver& receiver) override {
    ProxyReceiver watching(receiver, afterRow_);
    return inner_->ScanPage(watching);
  }

 private:
  std::function<void()> afterRow_;
};

// The scanner library with each source it opens wrapped as the test says, and the
// warm-up timing within a test's reach.
class WrappingLibrary : public scanner::library::TwainScannerLibrary {
 public:
  using Wrap =
      std::function<std::unique_ptr<scanner::library::ScanSource>(std::unique_ptr<scanner::library::ScanSource>)>;
  explicit WrappingLibrary(Desktop& desktop, Wrap wrap = {})
      : scanner::library::TwainScannerLibrary(desktop), wrap_(std::move(wrap)) {}
  using scanner::library::TwainScannerLibrary::SetWarmUpTiming;

 protected:
  std::unique_ptr<scanner::library::ScanSource> OpenSource(const scanner::library::SourceEntry& entry,
                                                           std::string& reason) override {
    std::unique_ptr<scanner::library::ScanSource> source =
        scanner::library::TwainScannerLibrary::OpenSource(entry, reason);
    return source && wrap_ ? wrap_(std::move(source)) : std::move(source);
  }

 private:
  Wrap wrap_;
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

  scanner::library::TwainScannerLibrary library{desktop};
  std::unique_ptr<frmScanner> window;

 private:
  std::unique_ptr<ScopedPorts> withLibrary_;
};

}  // namespace folvex::test
