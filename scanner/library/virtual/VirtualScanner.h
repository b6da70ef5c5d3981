#pragma once
// The built-in virtual scanner "Folvex Virtual Scanner": a feeder, a flatbed, duplex,
// three pixel types, 100-600 dpi and every paper size, rendering test pages, with
// settings that make it fail in each way the station handles.
#include <memory>
#include <string>

#include "scanner/library/ScanSource.h"
#include "scanner/library/virtual/VirtualSettings.h"

namespace folvex::scanner::library {

class VirtualScanner : public ScanSource {
 public:
  // The scanner, or null with the reason when its settings make it refuse to open.
  static std::unique_ptr<VirtualScanner> Open(const VirtualSettings& config, std::string& reason);

  const std::string& Name() const override { return config_.name; }
  const SourceSettings& Settings() const override { return settings_; }

  bool SelectFeeder(bool feeder) override;
  bool EnableDuplex(bool enable) override;
  bool SetPixelType(int pixelType) override;
  bool SetBitDepth(int bits) override;
  bool SetResolution(double dpi) override;
  bool SetPaperSize(int twss) override;
  void ResetImageLayout() override {}  // its pages always cover the whole paper
  bool FeederLoaded() override;

  std::vector<SourceOption> OwnOptions() override;
  void ApplyOwnOption(const std::string& name, const std::string& value) override;

  void ReloadOptions() override {}  // its options never change by themselves

  void BeginBatch() override;
  PageResult ScanPage(PageReceiver& receiver) override;
  void EndBatch() override {}

 private:
  explicit VirtualScanner(const VirtualSettings& config);
  PageResult Error() const;

  VirtualSettings config_;
  SourceSettings settings_;
  int sheetsLeft_ = 0;
  bool backPending_ = false;  // the front of a duplex sheet is out, its back is next
  int pagesInBatch_ = 0;
  int warmUpChecksLeft_ = 0;
};

}  // namespace folvex::scanner::library
