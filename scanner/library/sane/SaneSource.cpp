/*
 * Maps the TWAIN-style settings of a ScanSource onto a SANE device's options. Each setter writes
 * one or more options through SaneDevice and then calls Refresh, which reads the paper path, pixel
 * types, resolutions and paper sizes back into settings_. Setters report whether settings_
 * afterwards shows the requested value, so a device that rounds or refuses comes back as false.
 * Values chosen by name (mode, scan source, adf-mode) go through the VendorNames classifiers and
 * take the one with the highest preference. ScanPage hands the current resolutions and paper path
 * to ReadSanePage.
 */
#include "scanner/library/sane/SaneSource.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PaperSizes.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/sane/SanePageReader.h"

namespace folvex::scanner::library {

namespace {

constexpr const char* kAdfMode = "adf-mode";  // Simplex/Duplex on some feeders
constexpr const char* kDuplex = "duplex";     // a duplex check box on others

bool Contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Resolutions offered for a range: the usual steps that the range allows.
std::vector<double> ResolutionsInRange(const NumberRange& range) {
  // Candidates are 75 plus every multiple of 50 from 50 to 2400; sorting puts 75 between 50 and
  // 100.
  std::vector<double> candidates{75};
  for (double dpi = 50; dpi <= 2400; dpi += 50) candidates.push_back(dpi);
  std::sort(candidates.begin(), candidates.end());
  std::vector<double> offered;
  for (double dpi : candidates) {
    if (dpi < range.minimum || dpi > range.maximum) continue;
    // A candidate is kept when it lies in the range and is a whole number of quant steps from the
    // minimum; quant 0 accepts any. With 100..1200 and quant 100, 200 gives 1 step and is kept,
    // 150 gives 0.5 and is dropped.
    const double steps = range.quant > 0 ? (dpi - range.minimum) / range.quant : 0;
    if (std::fabs(steps - std::round(steps)) < 1e-6) offered.push_back(dpi);
  }
  return offered;
}

// Follows the frame the device would deliver now: any non-grey format, including a single colour
// channel of a three-pass scan, counts as RGB; grey is black and white only at depth 1.
int PixelTypeOf(const SANE_Parameters& p) {
  if (p.format != SANE_FRAME_GRAY) return TWPT_RGB;
  return p.depth == 1 ? TWPT_BW : TWPT_GRAY;
}

}  // namespace

SaneSource::SaneSource(std::unique_ptr<SaneDevice> device, std::string name, std::string deviceType)
    : device_(std::move(device)), name_(std::move(name)), deviceType_(std::move(deviceType)) {
  // Fills settings_ before the first Settings() call, so callers never see the default values.
  Refresh();
}

// Each part rebuilds its own fields of settings_ from the device, which is why every setter calls
// this after writing: one option can change what others offer.
void SaneSource::Refresh() {
  RefreshPaperPath();
  RefreshPixelTypes();
  RefreshResolutions();
  RefreshPaperSizes();
}

void SaneSource::RefreshPaperPath() {
  SourceSettings& s = settings_;
  // All flags are cleared first, so a source option that has gone inactive cannot leave a stale
  // true.
  s.hasFeeder = s.hasFlatbed = s.hasDuplex = s.feederSelected = s.duplexEnabled = false;
  const std::vector<std::string> sources = device_->TextChoices(SANE_NAME_SCAN_SOURCE);
  if (device_->Active(SANE_NAME_SCAN_SOURCE) && !sources.empty()) {
    for (const std::string& value : sources) {
      const SourceKind kind = ClassifySourceName(value).kind;
      s.hasFlatbed |= kind == SourceKind::Flatbed;
      s.hasFeeder |= kind == SourceKind::Feeder || kind == SourceKind::FeederDuplex;
      s.hasDuplex |= kind == SourceKind::FeederDuplex;
    }
    const SourceKind current = ClassifySourceName(device_->Text(SANE_NAME_SCAN_SOURCE).value_or("")).kind;
    s.feederSelected = current == SourceKind::Feeder || current == SourceKind::FeederDuplex;
    s.duplexEnabled = current == SourceKind::FeederDuplex;
  } else {
    // Without a source option the device's type is all there is to go by.
    s.hasFlatbed = base::ContainsIgnoreCase(deviceType_, "flatbed");
    s.hasFeeder = base::ContainsIgnoreCase(deviceType_, "sheetfed") ||
                  base::ContainsIgnoreCase(deviceType_, "feeder") || base::ContainsIgnoreCase(deviceType_, "adf");
    // The feeder counts as selected only when the type names a feeder and no flatbed: "sheetfed
    // scanner" gives hasFeeder and feederSelected true.
    s.feederSelected = s.hasFeeder && !s.hasFlatbed;
  }
  // An adf-mode with a duplex value wins over a duplex check box; either one can only set
  // hasDuplex, never clear what the source list found.
  if (!BestSourceValue(kAdfMode, SourceKind::FeederDuplex).empty()) {
    s.hasDuplex = true;
    s.duplexEnabled = ClassifySourceName(device_->Text(kAdfMode).value_or("")).kind == SourceKind::FeederDuplex;
  } else if (const SANE_Option_Descriptor* d = device_->Option(kDuplex); d && d->type == SANE_TYPE_BOOL) {
    s.hasDuplex = true;
    s.duplexEnabled = device_->Flag(kDuplex).value_or(false);
  }
}

void SaneSource::RefreshPixelTypes() {
  SourceSettings& s = settings_;
  SANE_Parameters p{};
  // The status is ignored; on failure p stays zeroed, which is SANE_FRAME_GRAY at depth 0 and so
  // reads as TWPT_GRAY.
  device_->Parameters(p);
  s.pixelType = PixelTypeOf(p);
  s.pixelTypes.clear();
  if (!BestModeValue(ModeKind::BlackWhite).empty()) s.pixelTypes.push_back(TWPT_BW);
  if (!BestModeValue(ModeKind::Gray).empty()) {
    // Grey at one bit is black and white on devices without a line-art mode.
    const std::vector<double> depths = device_->NumberChoices(SANE_NAME_BIT_DEPTH);
    // Grey at one bit stands in for black and white only when no line-art mode was found;
    // SetPixelType takes the same route back.
    if (s.pixelTypes.empty() && std::find(depths.begin(), depths.end(), 1.0) != depths.end())
      s.pixelTypes.push_back(TWPT_BW);
    s.pixelTypes.push_back(TWPT_GRAY);
  }
  if (!BestModeValue(ModeKind::Color).empty()) s.pixelTypes.push_back(TWPT_RGB);
  // A device whose mode names say nothing still scans in what it is set to.
  if (s.pixelTypes.empty()) s.pixelTypes.push_back(s.pixelType);
}

void SaneSource::RefreshResolutions() {
  SourceSettings& s = settings_;
  const char* option = ResolutionOption();
  // A word list is used as it is, a range is turned into the usual steps, and a device with
  // neither leaves the list empty.
  s.resolutions = device_->NumberChoices(option);
  if (s.resolutions.empty())
    if (const auto range = device_->Range(option)) s.resolutions = ResolutionsInRange(*range);
  s.resolution = device_->Number(option).value_or(0);
  // Without a separate y option the y resolution equals the x one; ScanPage passes it as the
  // page's yDpi.
  yResolution_ = device_->Number(SANE_NAME_SCAN_Y_RESOLUTION).value_or(s.resolution);
}

void SaneSource::RefreshPaperSizes() {
  SourceSettings& s = settings_;
  s.paperSizes.clear();
  s.paperSize = TWSS_NONE;
  // Without four corner options in millimetres with ranges, no size is offered and paperSize stays
  // TWSS_NONE.
  if (!HasGeometry()) return;
  const auto [maxWidth, maxHeight] = MaximumArea();
  // Half a millimetre of slack: on a bed 209.6 mm wide, a 210 mm wide size still fits (210 <=
  // 210.1).
  constexpr double kRoundingMm = 0.5;
  for (const PaperSize& size : AllPaperSizes())
    if (size.widthMm <= maxWidth + kRoundingMm && size.heightMm <= maxHeight + kRoundingMm)
      s.paperSizes.push_back(size.twss);
  const double width =
      device_->Number(SANE_NAME_SCAN_BR_X).value_or(0) - device_->Number(SANE_NAME_SCAN_TL_X).value_or(0);
  const double height =
      device_->Number(SANE_NAME_SCAN_BR_Y).value_or(0) - device_->Number(SANE_NAME_SCAN_TL_Y).value_or(0);
  s.paperSize = PaperSizeOfArea(width, height);
}

std::string SaneSource::BestSourceValue(const std::string& option, SourceKind kind) const {
  std::string best;
  int bestPreference = 0;
  for (const std::string& value : device_->TextChoices(option)) {
    const SourceNameMatch match = ClassifySourceName(value);
    // The strict comparison keeps the first of equally preferred values, and a match of preference
    // 0 is never chosen.
    if (match.kind == kind && match.preference > bestPreference) {
      best = value;
      bestPreference = match.preference;
    }
  }
  return best;
}

std::string SaneSource::BestModeValue(ModeKind kind) const {
  std::string best;
  int bestPreference = 0;
  for (const std::string& value : device_->TextChoices(SANE_NAME_SCAN_MODE)) {
    const ModeNameMatch match = ClassifyModeName(value);
    if (match.kind == kind && match.preference > bestPreference) {
      best = value;
      bestPreference = match.preference;
    }
  }
  return best;
}

const char* SaneSource::ResolutionOption() const {
  // Prefers the combined resolution option and falls back to the x resolution.
  return device_->Option(SANE_NAME_SCAN_RESOLUTION) ? SANE_NAME_SCAN_RESOLUTION : SANE_NAME_SCAN_X_RESOLUTION;
}

bool SaneSource::HasGeometry() const {
  for (const char* name : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y}) {
    const SANE_Option_Descriptor* d = device_->Option(name);
    // All four corners must pass. MaximumArea and SetArea dereference these ranges unchecked, so
    // they run only behind this test; SetPaperSize gets there through paperSizes, which stays
    // empty without geometry.
    if (!d || d->unit != SANE_UNIT_MM || !device_->Range(name)) return false;
  }
  return true;
}

std::pair<double, double> SaneSource::MaximumArea() const {
  // Feeders give the page size separately; it bounds the area the device takes in.
  const auto pageWidth = device_->Range(SANE_NAME_PAGE_WIDTH);
  const auto pageHeight = device_->Range(SANE_NAME_PAGE_HEIGHT);
  const double width =
      pageWidth ? pageWidth->maximum
                : device_->Range(SANE_NAME_SCAN_BR_X)->maximum - device_->Range(SANE_NAME_SCAN_TL_X)->minimum;
  const double height =
      pageHeight ? pageHeight->maximum
                 : device_->Range(SANE_NAME_SCAN_BR_Y)->maximum - device_->Range(SANE_NAME_SCAN_TL_Y)->minimum;
  return {width, height};
}

void SaneSource::SetArea(double widthMm, double heightMm) {
  if (device_->Settable(SANE_NAME_PAGE_WIDTH)) device_->SetNumber(SANE_NAME_PAGE_WIDTH, widthMm);
  if (device_->Settable(SANE_NAME_PAGE_HEIGHT)) device_->SetNumber(SANE_NAME_PAGE_HEIGHT, heightMm);
  const auto snapped = [&](const char* option, double value) {
    // Rounds to the nearest quant step from the minimum, then clamps. With minimum 0.3 and quant
    // 1, 210 becomes 0.3 + 210 = 210.3. A 210 mm size on a 209.6 mm bed, let through by the
    // half-millimetre slack, is clamped to 209.6.
    const NumberRange range = *device_->Range(option);
    if (range.quant > 0) value = range.minimum + std::round((value - range.minimum) / range.quant) * range.quant;
    return std::clamp(value, range.minimum, range.maximum);
  };
  const double left = device_->Range(SANE_NAME_SCAN_TL_X)->minimum;
  const double top = device_->Range(SANE_NAME_SCAN_TL_Y)->minimum;
  // The top-left goes to the range minimum first, and the bottom-right is that origin plus the
  // size.
  device_->SetNumber(SANE_NAME_SCAN_TL_X, left);
  device_->SetNumber(SANE_NAME_SCAN_TL_Y, top);
  device_->SetNumber(SANE_NAME_SCAN_BR_X, snapped(SANE_NAME_SCAN_BR_X, left + widthMm));
  device_->SetNumber(SANE_NAME_SCAN_BR_Y, snapped(SANE_NAME_SCAN_BR_Y, top + heightMm));
}

bool SaneSource::SelectFeeder(bool feeder) {
  if (feeder == settings_.feederSelected) return true;  // a duplex feeder stays as it is
  const std::string value = BestSourceValue(SANE_NAME_SCAN_SOURCE, feeder ? SourceKind::Feeder : SourceKind::Flatbed);
  // Refresh and the comparison follow because the device may settle on a different source than the
  // one written.
  if (value.empty() || !device_->SetText(SANE_NAME_SCAN_SOURCE, value)) return false;
  Refresh();
  return settings_.feederSelected == feeder;
}

bool SaneSource::EnableDuplex(bool enable) {
  if (enable == settings_.duplexEnabled) return true;
  if (!settings_.hasDuplex) return false;
  if (!BestSourceValue(kAdfMode, SourceKind::FeederDuplex).empty()) {
    // The feeder's mode counts only while the feeder scans.
    if (enable && !settings_.feederSelected) SelectFeeder(true);
    device_->SetText(kAdfMode, BestSourceValue(kAdfMode, enable ? SourceKind::FeederDuplex : SourceKind::Feeder));
  } else if (device_->Option(kDuplex)) {
    device_->SetFlag(kDuplex, enable);
  } else {
    device_->SetText(SANE_NAME_SCAN_SOURCE,
                     BestSourceValue(SANE_NAME_SCAN_SOURCE, enable ? SourceKind::FeederDuplex : SourceKind::Feeder));
  }
  Refresh();
  return settings_.duplexEnabled == enable;
}

bool SaneSource::SetPixelType(int pixelType) {
  if (!Contains(settings_.pixelTypes, pixelType)) return false;
  // Contains above limits pixelType to listed types, so anything other than BW or GRAY here is
  // RGB.
  const ModeKind kind = pixelType == TWPT_BW     ? ModeKind::BlackWhite
                        : pixelType == TWPT_GRAY ? ModeKind::Gray
                                                 : ModeKind::Color;
  const std::string mode = BestModeValue(kind);
  if (!mode.empty()) {
    device_->SetText(SANE_NAME_SCAN_MODE, mode);
  } else if (pixelType == TWPT_BW) {
    // Black and white without a line-art mode is grey at one bit, the pair RefreshPixelTypes
    // offered as TWPT_BW.
    device_->SetText(SANE_NAME_SCAN_MODE, BestModeValue(ModeKind::Gray));
    device_->SetNumber(SANE_NAME_BIT_DEPTH, 1);
  }
  // Black and white keeps its one-bit depth; only grey and colour are asked for eight bits.
  if (pixelType != TWPT_BW) AskForEightBits();
  Refresh();
  return settings_.pixelType == pixelType;
}

void SaneSource::AskForEightBits() {
  const std::vector<double> depths = device_->NumberChoices(SANE_NAME_BIT_DEPTH);
  // Nothing changes unless the depth option is settable and lists 8.
  if (device_->Settable(SANE_NAME_BIT_DEPTH) && std::find(depths.begin(), depths.end(), 8.0) != depths.end())
    device_->SetNumber(SANE_NAME_BIT_DEPTH, 8);
}

bool SaneSource::SetBitDepth(int bits) {
  if (!BitDepthFits(settings_.pixelType, bits)) return false;
  // Grey and colour are written at eight bits a channel; ask the device for that.
  if (settings_.pixelType != TWPT_BW && device_->Number(SANE_NAME_BIT_DEPTH) != 8.0) {
    AskForEightBits();
    Refresh();
  }
  // Checked again after Refresh, since the device's answer may have changed pixelType.
  return BitDepthFits(settings_.pixelType, bits);
}

bool SaneSource::SetResolution(double dpi) {
  const char* option = ResolutionOption();
  if (!device_->Settable(option)) return false;
  device_->SetNumber(option, dpi);
  // The y resolution follows the x one so pixels stay square. The result allows half a dpi: 300
  // read back as 299.8 passes, 300 read back for 600 does not.
  if (device_->Settable(SANE_NAME_SCAN_Y_RESOLUTION)) device_->SetNumber(SANE_NAME_SCAN_Y_RESOLUTION, dpi);
  Refresh();
  return std::fabs(settings_.resolution - dpi) < 0.5;
}

bool SaneSource::SetPaperSize(int twss) {
  // Listed sizes exist only when HasGeometry held at the last refresh, which SetArea relies on.
  if (!Contains(settings_.paperSizes, twss)) return false;
  const PaperSize* size = FindPaperSize(twss);
  SetArea(size->widthMm, size->heightMm);
  Refresh();
  return settings_.paperSize == twss;
}

void SaneSource::ResetImageLayout() {
  if (!HasGeometry()) return;
  // Keeps the current paper size when it is a known one; otherwise the whole scannable area is
  // set.
  if (const PaperSize* size = FindPaperSize(settings_.paperSize)) {
    SetArea(size->widthMm, size->heightMm);
  } else {
    const auto [width, height] = MaximumArea();
    SetArea(width, height);
  }
  Refresh();
}

bool SaneSource::FeederLoaded() {
  if (!settings_.hasFeeder) return false;
  // A page-loaded option the device can read answers directly.
  if (const auto loaded = device_->Flag(SANE_NAME_PAGE_LOADED)) return *loaded;
  // A device that cannot tell says yes, unless it has a flatbed: a yes would then
  // move every scan from the flatbed the user chose to the feeder.
  return !settings_.hasFlatbed;
}

void SaneSource::ReloadOptions() {
  Refresh();
  ScannerTrace(name_ + ": options read again.");
}

PageResult SaneSource::ScanPage(PageReceiver& receiver) {
  // The x resolution comes from settings_, the y from yResolution_; feederSelected decides how
  // ReadSanePage words a paper jam.
  PageResult result = ReadSanePage(*device_, settings_.resolution, yResolution_, settings_.feederSelected, receiver);
  // A flatbed, or a device without a feeder, has one page to give.
  result.lastInBatch = !settings_.feederSelected;
  return result;
}

}  // namespace folvex::scanner::library
