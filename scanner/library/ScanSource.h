#pragma once
// One open scanner as the scanner library drives it: what it offers and what is set
// now, the setters behind the TWAIN-style operations, its own options dialog and the
// scanning of one page.
#include <string>
#include <vector>

#include "ports/Desktop.h"
#include "scanner/library/PageReceiver.h"

namespace folvex::scanner::library {

// What an open source offers and what is set now. The library answers every query
// from this record, so a query never talks to the device while a page is scanned.
struct SourceSettings {
  bool controllableUI = true;
  bool hasFeeder = false;
  bool hasFlatbed = false;
  bool hasDuplex = false;
  bool feederSelected = false;
  bool duplexEnabled = false;
  std::vector<int> pixelTypes;  // TWPT values
  int pixelType = 0;
  std::vector<double> resolutions;  // dpi
  double resolution = 0;
  std::vector<int> paperSizes;  // TWSS values
  int paperSize = 0;
};

enum class PageStatus {
  Delivered,      // every row of the page went to the receiver
  NoDocuments,    // the feeder is empty
  Cancelled,      // the device ended the page without an image
  PaperProblem,   // jam, open cover, double feed, settings it cannot scan with: the user can clear it
  NotReady,       // still warming up when the receiver would wait no longer
  DeviceFailure,  // I/O error, device gone and other faults of the device
};

struct PageResult {
  PageStatus status = PageStatus::Delivered;
  std::string report;        // what the device reported, for every status but Delivered
  bool lastInBatch = false;  // Delivered: no further page can follow in this batch
  // The device said that its options changed: ReloadOptions once the page is over.
  bool optionsChanged = false;
};

class ScanSource {
 public:
  virtual ~ScanSource() = default;

  virtual const std::string& Name() const = 0;
  virtual const SourceSettings& Settings() const = 0;

  // Each setter answers whether the source now does what was asked.
  virtual bool SelectFeeder(bool feeder) = 0;
  virtual bool EnableDuplex(bool enable) = 0;
  virtual bool SetPixelType(int pixelType) = 0;
  virtual bool SetBitDepth(int bits) = 0;
  virtual bool SetResolution(double dpi) = 0;
  virtual bool SetPaperSize(int twss) = 0;
  // Scans the whole area of the current paper size (the whole surface without one).
  virtual void ResetImageLayout() = 0;
  // Paper waits in the feeder. A device that cannot tell answers true when the feeder
  // is its only paper path.
  virtual bool FeederLoaded() = 0;

  // The settings of the source's own dialog, with their current values.
  virtual std::vector<SourceOption> OwnOptions() = 0;
  // Applies one value the user changed in that dialog.
  virtual void ApplyOwnOption(const std::string& name, const std::string& value) = 0;

  // Reads again what the device offers and what is set now.
  virtual void ReloadOptions() = 0;

  // A batch is the pages of one run: BeginBatch, ScanPage until a page is the last or
  // fails, EndBatch. ScanPage runs on a worker thread while the caller's thread waits,
  // so it may touch the device; nothing else touches it meanwhile, and it changes
  // nothing that Settings answers. It hands the page to the receiver as the device
  // delivers it and, when the device warms up, waits through the receiver.
  virtual void BeginBatch() = 0;
  virtual PageResult ScanPage(PageReceiver& receiver) = 0;
  virtual void EndBatch() = 0;
};

// Whether a bit depth fits a pixel type: 1 for black and white, 8 for grey, 24 or
// 8 (bits a channel) for colour.
bool BitDepthFits(int pixelType, int bits);

}  // namespace folvex::scanner::library
