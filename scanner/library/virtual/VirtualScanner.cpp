/*
 * Simulates a scanner from VirtualSettings. The constructor turns the settings into the
 * SourceSettings it offers. The setters, and OwnOptions with ApplyOwnOption, accept only offered,
 * unrefused values. BeginBatch resets the per-run counters that ScanPage advances. Each ScanPage
 * call first works through pending warm-up checks, then stops on an empty feeder or the configured
 * error page. Otherwise it sends one page to the receiver: a TIFF from the configured folder or a
 * drawn test page.
 */
#include "scanner/library/virtual/VirtualScanner.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/Text.h"
#include "pages/PageError.h"
#include "pages/PageFileReader.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PaperSizes.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace folvex::scanner::library {

namespace {

constexpr const char* kFlatbedChoice = "Flatbed";
constexpr const char* kFeederChoice = "Document Feeder";
// Indexed directly by pixelType, so it relies on TWPT_BW, TWPT_GRAY and TWPT_RGB being 0, 1 and 2
// as in TWAIN.
constexpr const char* kModeNames[] = {"Black & White", "Gray", "Color"};  // by TWPT value
constexpr double kDefaultDpi = 300;

template <typename T>
bool Contains(const std::vector<T>& values, T value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename T>
T Preferred(const std::vector<T>& offered, T preferred, T otherwise) {
  if (Contains(offered, preferred)) return preferred;
  return offered.empty() ? otherwise : offered.front();
}

// Page n of a run from the folder of page images: its TIFF files in name order, starting
// again after the last; none when the folder holds none that can be read.
std::optional<pages::PageImage> GivenPage(const std::string& folder, int n, int pixelType) {
  std::vector<std::string> files;
  std::error_code error;
  // An error opening the folder or stepping through it ends the listing with the files found so
  // far.
  for (std::filesystem::directory_iterator it(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Longer than four characters so that a bare ".tif" name does not count; the suffix test
    // ignores case.
    if (name.size() > 4 && base::EndsWithIgnoreCase(name, ".tif")) files.push_back(it->path().string());
  }
  if (files.empty()) return std::nullopt;
  std::sort(files.begin(), files.end());
  try {
    // Page n takes file (n - 1) modulo the count, so with 3 files page 5 reads the second. The
    // depth asked for follows the pixel type. A file that fails to read gives no page, and the
    // caller then draws a test page.
    return pages::ReadPageFile(files[static_cast<size_t>(n - 1) % files.size()], pixelType == TWPT_RGB    ? 24
                                                                                 : pixelType == TWPT_GRAY ? 8
                                                                                                          : 1);
  } catch (const pages::PageError&) {
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<VirtualScanner> VirtualScanner::Open(const VirtualSettings& config, std::string& reason) {
  if (config.refuseOpen) {
    reason = "The virtual scanner is set to refuse to open (RefuseOpen=1)";
    return nullptr;
  }
  return std::unique_ptr<VirtualScanner>(new VirtualScanner(config));
}

VirtualScanner::VirtualScanner(const VirtualSettings& config) : config_(config) {
  SourceSettings& s = settings_;
  s.controllableUI = config.controllableUI;
  s.hasFeeder = config.hasFeeder;
  s.hasFlatbed = config.hasFlatbed;
  // Duplex is offered only with a feeder, and the feeder starts selected only when there is no
  // flatbed. Pixel types keep the order BW, gray, RGB, whatever order the settings list them in.
  s.hasDuplex = config.hasDuplex && config.hasFeeder;
  s.feederSelected = s.hasFeeder && !s.hasFlatbed;
  for (int type : {TWPT_BW, TWPT_GRAY, TWPT_RGB})
    if (Contains(config.pixelTypes, type)) s.pixelTypes.push_back(type);
  for (double dpi : config.resolutions)
    if (dpi > 0) s.resolutions.push_back(dpi);
  for (int twss : config.paperSizes)
    if (FindPaperSize(twss)) s.paperSizes.push_back(twss);
  // BW, 300 dpi and US Letter are the defaults when offered; with no paper sizes offered the size
  // is TWSS_NONE.
  s.pixelType = Preferred(s.pixelTypes, static_cast<int>(TWPT_BW), static_cast<int>(TWPT_BW));
  s.resolution = Preferred(s.resolutions, kDefaultDpi, kDefaultDpi);
  s.paperSize = Preferred(s.paperSizes, static_cast<int>(TWSS_USLETTER), static_cast<int>(TWSS_NONE));
}

bool VirtualScanner::SelectFeeder(bool feeder) {
  if (feeder ? !settings_.hasFeeder : !settings_.hasFlatbed) return false;
  settings_.feederSelected = feeder;
  return true;
}

bool VirtualScanner::EnableDuplex(bool enable) {
  // Turning duplex off always succeeds; turning it on needs a duplex unit and RefuseDuplex off.
  if (enable && (!settings_.hasDuplex || config_.refuseDuplex)) return false;
  settings_.duplexEnabled = enable;
  return true;
}

bool VirtualScanner::SetPixelType(int pixelType) {
  if (!Contains(settings_.pixelTypes, pixelType)) return false;
  settings_.pixelType = pixelType;
  return true;
}

bool VirtualScanner::SetBitDepth(int bits) {
  // Refuse24Bit blocks only 24 bits at RGB; any other answer comes from BitDepthFits.
  if (settings_.pixelType == TWPT_RGB && bits == 24 && config_.refuse24Bit) return false;
  return BitDepthFits(settings_.pixelType, bits);
}

bool VirtualScanner::SetResolution(double dpi) {
  // The dpi must equal an offered value exactly; a value in both lists is offered but refused.
  if (!Contains(settings_.resolutions, dpi) || Contains(config_.refusedResolutions, dpi)) return false;
  settings_.resolution = dpi;
  return true;
}

bool VirtualScanner::SetPaperSize(int twss) {
  if (!Contains(settings_.paperSizes, twss) || Contains(config_.refusedPaperSizes, twss)) return false;
  settings_.paperSize = twss;
  return true;
}

bool VirtualScanner::FeederLoaded() {
  if (!settings_.hasFeeder) return false;
  return config_.emptyFeeder ? false : config_.feederPages > 0;
}

std::vector<SourceOption> VirtualScanner::OwnOptions() {
  std::vector<SourceOption> options;
  const SourceSettings& s = settings_;
  // A source choice exists only when both sources do; its value is the choice text that
  // ApplyOwnOption compares against.
  if (s.hasFeeder && s.hasFlatbed)
    options.push_back({"source",
                       "Paper source",
                       SourceOption::Kind::Choice,
                       {kFlatbedChoice, kFeederChoice},
                       0,
                       0,
                       0,
                       s.feederSelected ? kFeederChoice : kFlatbedChoice});
  if (s.hasDuplex)
    options.push_back(
        {"duplex", "Both sides (duplex)", SourceOption::Kind::Check, {}, 0, 0, 0, s.duplexEnabled ? "1" : "0"});
  SourceOption mode{"mode", "Scan mode", SourceOption::Kind::Choice, {}, 0, 0, 0, kModeNames[s.pixelType]};
  for (int type : s.pixelTypes) mode.choices.push_back(kModeNames[type]);
  options.push_back(mode);
  if (!s.resolutions.empty()) {
    SourceOption resolution{
        "resolution", "Resolution (dpi)", SourceOption::Kind::Choice, {}, 0, 0, 0, base::NumberText(s.resolution)};
    for (double dpi : s.resolutions) resolution.choices.push_back(base::NumberText(dpi));
    options.push_back(resolution);
  }
  if (!s.paperSizes.empty()) {
    const PaperSize* current = FindPaperSize(s.paperSize);
    SourceOption paper{
        "paper-size", "Paper size", SourceOption::Kind::Choice, {}, 0, 0, 0, current ? current->name : ""};
    // Every entry passed FindPaperSize in the constructor, so this lookup finds a size.
    for (int twss : s.paperSizes) paper.choices.push_back(FindPaperSize(twss)->name);
    options.push_back(paper);
  }
  return options;
}

void VirtualScanner::ApplyOwnOption(const std::string& name, const std::string& value) {
  // Unknown option names are ignored, and so is a refused value: each setter's answer is dropped
  // and the setting stays as it was.
  if (name == "source") {
    SelectFeeder(value == kFeederChoice);
  } else if (name == "duplex") {
    EnableDuplex(value == "1");
  } else if (name == "mode") {
    for (int type : settings_.pixelTypes)
      if (value == kModeNames[type]) SetPixelType(type);
  } else if (name == "resolution") {
    SetResolution(base::Val(value));
  } else if (name == "paper-size") {
    if (const PaperSize* size = FindPaperSizeByName(value)) SetPaperSize(size->twss);
  }
}

void VirtualScanner::BeginBatch() {
  // Each run starts with a full feeder (none with EmptyFeeder), the front side next, a page count
  // of zero and all warm-up checks pending.
  sheetsLeft_ = config_.emptyFeeder ? 0 : config_.feederPages;
  backPending_ = false;
  pagesInBatch_ = 0;
  warmUpChecksLeft_ = config_.warmUpChecks;
}

PageResult VirtualScanner::Error() const {
  PageResult result;
  result.status = PageStatus::PaperProblem;
  switch (config_.error) {
    case VirtualError::Jam:
      result.report = settings_.feederSelected ? "Paper jam in the document feeder" : "Paper jam in the scanner";
      break;
    case VirtualError::CoverOpen:
      result.report = "The scanner cover is open";
      break;
    case VirtualError::DoubleFeed:
      result.report = "Double feed: more than one sheet was pulled in at once";
      break;
    case VirtualError::IOError:
      result.status = PageStatus::DeviceFailure;
      result.report = "Error during device I/O";
      break;
    case VirtualError::DeviceGone:
      result.status = PageStatus::DeviceFailure;
      result.report = "The scanner is no longer connected";
      break;
  }
  return result;
}

PageResult VirtualScanner::ScanPage(PageReceiver& receiver) {
  const SourceSettings& s = settings_;
  // A check the receiver declines returns NotReady without being counted, so the next ScanPage
  // call asks again.
  for (; warmUpChecksLeft_ > 0; --warmUpChecksLeft_) {
    if (!receiver.WaitForWarmUp()) {
      PageResult cold;
      cold.status = PageStatus::NotReady;
      cold.report = "The lamp is warming up";
      return cold;
    }
  }
  if (s.feederSelected && !backPending_ && sheetsLeft_ <= 0) {
    PageResult empty;
    empty.status = PageStatus::NoDocuments;
    empty.report = "The document feeder is empty";
    return empty;
  }
  // The count rises before the error check, so ErrorAtPage=2 fails the second call and
  // ErrorAtPage=0 never fails; a failed page takes no sheet.
  const int page = ++pagesInBatch_;
  if (page == config_.errorAtPage) return Error();

  const PaperSize* paper = FindPaperSize(s.paperSize);
  if (!paper) paper = FindPaperSize(TWSS_USLETTER);
  TestPageRequest request{paper->widthMm, paper->heightMm, s.resolution, s.pixelType, page, {}};
  // The sheet number counts sheets already taken: with FeederPages=3 and all 3 left, the page
  // reads SHEET 1 FRONT.
  const std::string side = !s.feederSelected ? "FLATBED"
                                             : "SHEET " + std::to_string(config_.feederPages - sheetsLeft_ + 1) +
                                                   (backPending_ ? " BACK" : " FRONT");
  request.lines = {config_.name, "PAGE " + std::to_string(page), side,
                   base::NumberText(s.resolution) + " DPI  " + kModeNames[s.pixelType] + "  " + paper->name};

  const std::optional<pages::PageImage> given =
      config_.pageImages.empty() ? std::nullopt : GivenPage(config_.pageImages, page, s.pixelType);
  if (given) {
    receiver.Begin(given->Shape());
    for (int y = 0; y < given->height; ++y) receiver.Row(given->Row(y));
  } else {
    receiver.Begin(TestPageShape(request));
    RenderTestPage(request, [&](const uint8_t* row) { receiver.Row(row); });
  }
  PageResult result;
  // With duplex, the front only marks the back as pending; the back clears the mark and takes the
  // sheet, so three sheets give six pages.
  if (s.feederSelected) {
    if (s.duplexEnabled && !backPending_) {
      backPending_ = true;
    } else {
      backPending_ = false;
      --sheetsLeft_;
    }
  }
  // A flatbed page always ends the run; a feeder page ends it once no back is pending and no sheet
  // is left.
  result.lastInBatch = !s.feederSelected || (!backPending_ && sheetsLeft_ <= 0);
  return result;
}

}  // namespace folvex::scanner::library
