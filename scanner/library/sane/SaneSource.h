#pragma once
// A SANE device as a source of the scanner library: TWAIN settings mapped onto the
// device's options (mode and depth, resolution, scan area, paper source, duplex).
#include <memory>
#include <string>

#include "scanner/library/ScanSource.h"
#include "scanner/library/sane/SaneDevice.h"
#include "scanner/library/sane/VendorNames.h"

namespace folvex::scanner::library {

class SaneSource : public ScanSource {
 public:
  // deviceType is SANE's type text, which tells flatbed from sheet-fed when the
  // device has no paper source option.
  SaneSource(std::unique_ptr<SaneDevice> device, std::string name, std::string deviceType);

  const std::string& Name() const override { return name_; }
  const SourceSettings& Settings() const override { return settings_; }

  bool SelectFeeder(bool feeder) override;
  bool EnableDuplex(bool enable) override;
  bool SetPixelType(int pixelType) override;
  bool SetBitDepth(int bits) override;
  bool SetResolution(double dpi) override;
  bool SetPaperSize(int twss) override;
  void ResetImageLayout() override;
  bool FeederLoaded() override;

  std::vector<SourceOption> OwnOptions() override;
  void ApplyOwnOption(const std::string& name, const std::string& value) override;

  void ReloadOptions() override;

  void BeginBatch() override {}
  PageResult ScanPage(PageReceiver& receiver) override;
  void EndBatch() override { device_->Cancel(); }

 private:
  // Reads what the device offers and what is set now into settings_.
  void Refresh();
  void RefreshPaperPath();
  void RefreshPixelTypes();
  void RefreshResolutions();
  void RefreshPaperSizes();

  // The value of a text option with the best name of a kind, empty when none has it.
  std::string BestSourceValue(const std::string& option, SourceKind kind) const;
  std::string BestModeValue(ModeKind kind) const;
  const char* ResolutionOption() const;
  bool HasGeometry() const;
  // The largest area the device can scan, in millimetres.
  std::pair<double, double> MaximumArea() const;
  void SetArea(double widthMm, double heightMm);
  // Grey and colour are written at eight bits a channel: the depth asked of the device.
  void AskForEightBits();

  std::unique_ptr<SaneDevice> device_;
  std::string name_;
  std::string deviceType_;
  SourceSettings settings_;
  double yResolution_ = 0;
};

}  // namespace folvex::scanner::library
