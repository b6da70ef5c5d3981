// The acquisition side of the scanner library: runs of pages, each page scanned on a
// worker thread while the window's events are processed, and how a run ends.
#include <new>

#include "base/AppTitle.h"
#include "base/Ports.h"
#include "diagnostics/StationError.h"
#include "scanner/library/EventPump.h"
#include "scanner/library/OwnOptionsDialog.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/TwainScannerLibrary.h"

namespace folvex {

namespace {
constexpr int kNoPage = -1;
}  // namespace

bool TwainScannerLibrary::StartRun() {
  state_ = kRunStarting;
  bool scan = true;
  try {
    // A source that cannot hide its dialog always shows it.
    if (!hideUI_ || !source_->Settings().controllableUI) scan = RunOwnOptionsDialog(*source_);
  } catch (...) {
    state_ = kSourceOpen;
    throw;
  }
  if (!scan) {
    state_ = kSourceOpen;
    return false;
  }
  source_->BeginBatch();
  runActive_ = true;
  pagesInRun_ = 0;
  return true;
}

void TwainScannerLibrary::EndRun() {
  if (runActive_) {
    source_->EndBatch();
    runActive_ = false;
    ScannerTrace("Run ended after " + std::to_string(pagesInRun_) + " page(s).");
  }
  if (source_) state_ = kSourceOpen;
}

int TwainScannerLibrary::TWAIN_AcquireToFilename(long, const std::string& path) {
  lastPaperProblem_.clear();
  if (acquiring_) {
    ScannerFailure("A page was asked for while another was being scanned.");
    return kNoPage;
  }
  if (!source_ && !TWAIN_OpenDefaultSource()) return kNoPage;
  if (!runActive_ && !StartRun()) return kNoPage;

  PageResult result;
  state_ = kPageReady;
  acquiring_ = true;
  try {
    RunProcessingEvents([&] {
      result = source_->ScanPage();
      if (result.status == PageStatus::Delivered) {
        state_ = kPageWriting;
        WritePageFile(path, result.image, fileOptions_);
      }
    });
  } catch (const std::bad_alloc&) {
    // Out of memory for a page is the scanner's failure, not the station's.
    acquiring_ = false;
    EndRun();
    ScannerFailure("Out of memory for a page of '" + source_->Name() + "'.");
    throw ComponentError("There is not enough memory for the scanned page.");
  } catch (...) {
    acquiring_ = false;
    EndRun();
    const ErrorReport report = DescribeCurrentException();
    ScannerFailure(report.description);
    throw;
  }
  acquiring_ = false;
  return FinishPage(result, path);
}

int TwainScannerLibrary::FinishPage(const PageResult& result, const std::string& path) {
  const std::string name = source_->Name();
  switch (result.status) {
    case PageStatus::Delivered:
      ++pagesInRun_;
      ScannerTrace("Page " + std::to_string(pagesInRun_) + " of '" + name + "' written to " + path + ".");
      if (!multiTransfer_ || result.lastInBatch)
        EndRun();
      else
        state_ = kPageReady;
      return 0;
    case PageStatus::NoDocuments: {
      const bool firstPage = pagesInRun_ == 0;
      EndRun();
      ScannerTrace("'" + name + "': " + result.report + ".");
      // Without stop-on-empty the user hears of a feeder that was empty from the start.
      if (!stopOnEmpty_ && firstPage) TellUser("The document feeder of \"" + name + "\" is empty.");
      return kNoPage;
    }
    case PageStatus::Cancelled:
      EndRun();
      ScannerTrace("'" + name + "' ended the page without an image: " + result.report + ".");
      return kNoPage;
    case PageStatus::PaperProblem:
      EndRun();
      ScannerFailure("'" + name + "' reported: " + result.report);
      lastPaperProblem_ = result.report;
      return kNoPage;
    case PageStatus::DeviceFailure:
      EndRun();
      ScannerFailure("'" + name + "' failed: " + result.report);
      throw ComponentError("The scanner \"" + name + "\" failed: " + result.report);
  }
  return kNoPage;
}

void TwainScannerLibrary::TellUser(const std::string& text) {
  Ports().desktop->MsgBox(text, vbOKOnly + vbExclamation, kAppTitle);
}

}  // namespace folvex
