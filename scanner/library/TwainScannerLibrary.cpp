/*
 * Implements the TWAIN-style calls over one source manager and at most one open source, tracking
 * the numeric state that TWAIN_State reports. EnsureManager opens the manager on first need, and
 * sources are listed into sources_. The default source's name comes from the scanners
 * configuration and counts only while that source is still listed. Starting the manager, listing
 * and opening all go through DeviceWork, which refuses while a page or other device work is under
 * way. Queries read the open source's settings; setters reach the source only through Negotiable,
 * at state 4 with no run going.
 */
#include "scanner/library/TwainScannerLibrary.h"

#include <algorithm>

#include "base/StationError.h"
#include "scanner/library/EventPump.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/ScannersIni.h"

namespace folvex::scanner::library {

namespace {

// An empty list yields a default-constructed container instead of one built with true, so a
// capability with no values counts as not available.
CapContainer Container(const std::vector<double>& values, double current) {
  if (values.empty()) return {};
  return {true, values, current};
}

std::vector<double> AsNumbers(const std::vector<int>& values) { return {values.begin(), values.end()}; }

}  // namespace

// Ends any run before releasing the source, and releases the source before the manager it came
// from.
TwainScannerLibrary::~TwainScannerLibrary() {
  EndRun();
  source_.reset();
  manager_.reset();
}

// The flag is cleared on both exits, so a throwing piece of work does not leave every later device
// call refused.
bool TwainScannerLibrary::DeviceWork(const std::function<void()>& work) {
  if (Busy()) return false;
  deviceWork_ = true;
  try {
    RunProcessingEvents(desktop_, work);
  } catch (...) {
    deviceWork_ = false;
    throw;
  }
  deviceWork_ = false;
  return true;
}

// Returns false both when busy and when no manager could start. State 3 is set only once a manager
// exists, and later calls do no device work.
bool TwainScannerLibrary::EnsureManager() {
  if (!manager_) {
    std::unique_ptr<SourceManager> opened;
    // The result lands in a local and reaches manager_ only after the work returns, so manager_
    // never changes while the event pump runs.
    if (!DeviceWork([&] { opened = SourceManager::Open(saneSession_); })) return false;
    manager_ = std::move(opened);
    if (!manager_) {
      ScannerFailure("No scanner system: SANE did not start and the virtual scanner is not listed.");
      return false;
    }
    state_ = kManagerOpen;
  }
  return true;
}

// Needs manager_ already open. When busy, the previous list and sourcesListed_ stay as they were.
void TwainScannerLibrary::ListSources() {
  std::vector<SourceEntry> listed;
  if (!DeviceWork([&] { listed = manager_->ListSources(); })) return;
  sources_ = std::move(listed);
  sourcesListed_ = true;
}

// Exact name match. The pointer points into sources_, so the next listing, which replaces the
// vector, invalidates it.
const SourceEntry* TwainScannerLibrary::FindSource(const std::string& name) const {
  const auto found =
      std::find_if(sources_.begin(), sources_.end(), [&](const SourceEntry& e) { return e.name == name; });
  return found == sources_.end() ? nullptr : &*found;
}

// Null at states 5 to 7 as well as with no source, so no setting changes once a run has begun.
ScanSource* TwainScannerLibrary::Negotiable() { return state_ == kSourceOpen ? source_.get() : nullptr; }

int TwainScannerLibrary::TWAIN_IsAvailable() { return EnsureManager() ? 1 : 0; }

// Each successful call restarts the name enumeration at the first source.
int TwainScannerLibrary::TWAIN_GetSourceList() {
  if (Busy() || !EnsureManager()) return 0;
  ListSources();
  nextSource_ = 0;
  return 1;
}

// Past the last source it returns an empty string, which ends the enumeration.
std::string TwainScannerLibrary::TWAIN_NextSourceNameVB() {
  return nextSource_ < sources_.size() ? sources_[nextSource_++].name : "";
}

// Lists sources only if they were never listed, so a device added later is missed until the next
// listing.
std::string TwainScannerLibrary::TWAIN_DefaultSourceNameVB() {
  const std::string name = ReadScannersConfig().defaultSource;
  if (name.empty()) return "";
  if (!sourcesListed_) {
    if (!EnsureManager()) return "";
    ListSources();
  }
  // A default that is no longer there counts as none chosen.
  return FindSource(name) ? name : "";
}

// Lists afresh and offers the names with the current default preselected. Only a name found in
// that list is written as the new default; cancelling keeps the old one.
int TwainScannerLibrary::TWAIN_SelectImageSource(long) {
  if (Busy() || !EnsureManager()) return 0;
  ListSources();
  std::vector<std::string> names;
  for (const SourceEntry& entry : sources_) names.push_back(entry.name);
  const std::optional<std::string> choice = desktop_.ChooseSource(names, TWAIN_DefaultSourceNameVB());
  if (!choice || !FindSource(*choice)) {
    ScannerTrace("Source chooser cancelled; the default source stays.");
    return 0;
  }
  if (!WriteDefaultSource(*choice)) {
    ScannerFailure("The default source could not be written to " + ScannersIniPath());
    return 0;
  }
  ScannerTrace("Default source is now '" + *choice + "'.");
  return 1;
}

// Returns 1 at once while a source is open. Otherwise it opens the manager if needed and opens the
// default source as device work; state 4 is set only on success.
int TwainScannerLibrary::TWAIN_OpenDefaultSource() {
  if (source_) return 1;
  if (!EnsureManager()) return 0;
  const std::string name = TWAIN_DefaultSourceNameVB();
  if (name.empty()) {
    ScannerTrace("No default source to open.");
    return 0;
  }
  // Not null here: a non-empty name from TWAIN_DefaultSourceNameVB was just found in sources_, and
  // nothing relisted since.
  const SourceEntry entry = *FindSource(name);
  std::string reason;
  std::unique_ptr<ScanSource> opened;
  if (!DeviceWork([&] { opened = OpenSource(entry, reason); })) return 0;
  source_ = std::move(opened);
  if (!source_) {
    ScannerFailure("'" + name + "' could not be opened: " + reason);
    return 0;
  }
  state_ = kSourceOpen;
  ScannerTrace("Opened '" + name + "'.");
  return 1;
}

std::unique_ptr<ScanSource> TwainScannerLibrary::OpenSource(const SourceEntry& entry, std::string& reason) {
  return manager_->OpenSource(entry, reason);
}

std::string TwainScannerLibrary::TWAIN_SourceNameVB() { return source_ ? source_->Name() : ""; }

int TwainScannerLibrary::TWAIN_HasControllableUI() { return Open() && Open()->controllableUI ? 1 : 0; }

// Neither source shows progress indicators of its own: there is nothing to switch.
int TwainScannerLibrary::TWAIN_SetIndicators(int) { return 1; }

// Refuses while the worker thread is scanning or doing device work. Otherwise it ends any run,
// drops the source and falls back to state 3, or to 1 without a manager. Returns 1 even when no
// source was open.
int TwainScannerLibrary::TWAIN_CloseSource() {
  if (acquiring_) {
    ScannerTrace("Close refused: a page is being scanned.");
    return 0;
  }
  if (deviceWork_) {
    ScannerTrace("Close refused: sources are being listed or opened.");
    return 0;
  }
  if (source_) {
    EndRun();
    ScannerTrace("Closed '" + source_->Name() + "'.");
    source_.reset();
  }
  state_ = manager_ ? kManagerOpen : kNothingLoaded;
  return 1;
}

// A refused close leaves everything in place and returns 0. Otherwise the listing is forgotten, so
// the next default-name query lists again.
int TwainScannerLibrary::TWAIN_UnloadSourceManager() {
  if (!TWAIN_CloseSource()) return 0;
  manager_.reset();
  sources_.clear();
  sourcesListed_ = false;
  nextSource_ = 0;
  state_ = kNothingLoaded;
  return 1;
}

// The close's refusal is ignored: while busy, shutdown leaves everything open.
void TwainScannerLibrary::TWAIN_Shutdown() { TWAIN_UnloadSourceManager(); }

int TwainScannerLibrary::TWAIN_IsCapAvailable(int cap) {
  const CapContainer container = TWAIN_Get(cap);
  return container.valid ? 1 : 0;
}

// Answers from the open source's settings with no device call. For the file format, the choices
// are the three that TWAIN_SetSaveFormat accepts, and the current value is the library's own save
// format.
CapContainer TwainScannerLibrary::TWAIN_Get(int cap) {
  const SourceSettings* s = Open();
  if (!s) return {};
  switch (cap) {
    case ICAP_PIXELTYPE:
      return Container(AsNumbers(s->pixelTypes), s->pixelType);
    case ICAP_XRESOLUTION:
      return Container(s->resolutions, s->resolution);
    case ICAP_SUPPORTEDSIZES:
      return Container(AsNumbers(s->paperSizes), s->paperSize);
    case ICAP_IMAGEFILEFORMAT:
      return Container({TWFF_TIFF, TWFF_BMP, TWFF_JFIF}, fileOptions_.saveFormat);
    default:
      return {};
  }
}

int TwainScannerLibrary::TWAIN_GetDuplexSupport() { return Open() && Open()->hasDuplex ? 1 : 0; }
int TwainScannerLibrary::TWAIN_IsDuplexEnabled() { return Open() && Open()->duplexEnabled ? 1 : 0; }
int TwainScannerLibrary::TWAIN_HasFeeder() { return Open() && Open()->hasFeeder ? 1 : 0; }
int TwainScannerLibrary::TWAIN_ProbablyHasFlatbed() { return Open() && Open()->hasFlatbed ? 1 : 0; }
int TwainScannerLibrary::TWAIN_IsFeederSelected() { return Open() && Open()->feederSelected ? 1 : 0; }
int TwainScannerLibrary::TWAIN_GetPixelType() { return Open() ? Open()->pixelType : 0; }
double TwainScannerLibrary::TWAIN_GetCurrentResolution() { return Open() ? Open()->resolution : 0; }

// Asks the device itself, so it answers 0 while a page is being scanned on the worker thread.
int TwainScannerLibrary::TWAIN_IsFeederLoaded() { return source_ && !acquiring_ && source_->FeederLoaded() ? 1 : 0; }

int TwainScannerLibrary::TWAIN_EnableDuplex(int enable) {
  ScanSource* source = Negotiable();
  return source && source->EnableDuplex(enable != 0) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SelectFeeder(int feeder) {
  ScanSource* source = Negotiable();
  return source && source->SelectFeeder(feeder != 0) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SetPaperSize(int twss) {
  ScanSource* source = Negotiable();
  return source && source->SetPaperSize(twss) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SetPixelType(int pixelType) {
  ScanSource* source = Negotiable();
  return source && source->SetPixelType(pixelType) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SetBitDepth(int bits) {
  ScanSource* source = Negotiable();
  return source && source->SetBitDepth(bits) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SetResolution(double dpi) {
  ScanSource* source = Negotiable();
  return source && source->SetResolution(dpi) ? 1 : 0;
}

int TwainScannerLibrary::TWAIN_SetCurrentResolution(double dpi) { return TWAIN_SetResolution(dpi); }

int TwainScannerLibrary::TWAIN_SetSaveFormat(int format) {
  // Every page of a run is written as the run began, like every other setting.
  if (RunUnderWay() || (format != TWFF_TIFF && format != TWFF_BMP && format != TWFF_JFIF)) return 0;
  fileOptions_.saveFormat = format;
  return 1;
}

void TwainScannerLibrary::TWAIN_ResetImageLayout() {
  if (ScanSource* source = Negotiable()) source->ResetImageLayout();
}

// Refused once a run has begun. Otherwise the result is whatever the TIFF options accept for that
// pixel type.
int TwainScannerLibrary::TWAIN_SetTiffCompression(int pixelType, int compression) {
  return !RunUnderWay() && fileOptions_.tiff.Set(pixelType, compression) ? 1 : 0;
}

// Not tied to the run: a change made during a run decides at the next delivered page whether the
// run goes on.
int TwainScannerLibrary::TWAIN_SetMultiTransfer(int multi) {
  multiTransfer_ = multi != 0;
  return 1;
}

}  // namespace folvex::scanner::library
