// The acquisition side of the scanner library: runs of pages, each page scanned on a
// worker thread and written into its file as the device delivers it while the window's
// events are processed, waiting through the device's warm-up, and how a run ends.
#include <new>
#include <thread>

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "ports/Ports.h"
#include "scanner/library/EventPump.h"
#include "scanner/library/OwnOptionsDialog.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/TwainScannerLibrary.h"

namespace folvex::scanner::library {

namespace {
// Returned by TWAIN_AcquireToFilename and FinishPage whenever no page was written; 0 means a page
// was delivered into its file.
constexpr int kNoPage = -1;

// Rounds to the nearest whole second: 1499 ms gives (1499 + 500) / 1000 = 1, 1500 ms gives 2, and
// the default limit of 120000 ms reads "120 seconds".
std::string Seconds(std::chrono::milliseconds time) { return std::to_string((time.count() + 500) / 1000) + " seconds"; }
}  // namespace

// Takes the page from the source into the acquisition file, on the worker thread:
// state 6 from the first row to the last, state 5 while the device warms up.
class TwainScannerLibrary::PageCatcher : public PageReceiver {
 public:
  // Holds references only, so the library and writer must outlive it; TWAIN_AcquireToFilename
  // keeps all three for exactly one page.
  PageCatcher(TwainScannerLibrary& library, PageFileWriter& writer) : library_(library), writer_(writer) {}

  // Called on the worker thread before the first row. If WaitForWarmUp ran for this page, it logs
  // how long the warm-up took. It then moves the state from 5 back to 6 and hands the shape to the
  // writer before any Row arrives.
  void Begin(const pages::PageShape& shape) override {
    if (warming_)
      ScannerTrace("'" + library_.source_->Name() + "' is ready after " + Seconds(Waited()) + " of warming up.");
    warming_ = false;
    library_.state_ = kPageReady;
    writer_.Begin(shape);
  }

  void Row(const uint8_t* row) override { writer_.Row(row); }

  // Called by the source on the worker thread each time the device is not ready. Only the first
  // call starts the clock, drops the state to 5, logs and leaves a notice. True means the poll
  // interval was slept and the source should ask again. False means the limit is reached: with the
  // defaults of 1000 ms and 120000 ms, that is after about 120 polls.
  bool WaitForWarmUp() override {
    if (!warming_) {
      warming_ = true;
      since_ = std::chrono::steady_clock::now();
      library_.state_ = kRunStarting;
      ScannerNotice("'" + library_.source_->Name() + "' is warming up; waiting up to " +
                    Seconds(library_.warmUpLimit_) + " for it.");
      // ShowPendingNotice reads this on the window thread, so the worker only writes it under the
      // mutex and never shows it itself.
      std::lock_guard<std::mutex> lock(library_.noticeMutex_);
      library_.pendingNotice_ = "The scanner is warming up. Scanning starts when it is ready.";
    }
    // The check comes before the sleep, so the wait can pass the limit by at most one poll
    // interval plus the source's own time between calls.
    if (Waited() >= library_.warmUpLimit_) return false;
    std::this_thread::sleep_for(library_.warmUpPoll_);
    return true;
  }

 private:
  std::chrono::milliseconds Waited() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since_);
  }

  TwainScannerLibrary& library_;
  PageFileWriter& writer_;
  bool warming_ = false;
  std::chrono::steady_clock::time_point since_;
};

// Enters state 5 before any dialog appears. On cancel or an exception it restores state 4, so the
// source can still be negotiated. Only an accepted or skipped dialog begins the batch and resets
// the per-run counters.
bool TwainScannerLibrary::StartRun() {
  state_ = kRunStarting;
  bool scan = true;
  try {
    // A source that cannot hide its dialog always shows it.
    if (!hideUI_ || !source_->Settings().controllableUI) scan = RunOwnOptionsDialog(desktop_, *source_);
  } catch (...) {
    state_ = kSourceOpen;
    throw;
  }
  if (!scan) {
    state_ = kSourceOpen;
    return false;
  }
  // runActive_ is set only after BeginBatch returns, so EndRun calls EndBatch only for a batch
  // that was begun.
  source_->BeginBatch();
  runActive_ = true;
  stopAfterPage_ = false;
  pagesInRun_ = 0;
  return true;
}

// A second call finds runActive_ false and only resets the state. Once the source is gone, the
// state is left as the caller sets it.
void TwainScannerLibrary::EndRun() {
  if (runActive_) {
    source_->EndBatch();
    runActive_ = false;
    ScannerTrace("Run ended after " + std::to_string(pagesInRun_) + " page(s).");
  }
  if (source_) state_ = kSourceOpen;
}

// Opens the default source and starts a run on demand, so the first page of a run may show the
// source's dialog. Later pages of a multi-transfer run skip that step. The page is scanned on a
// worker thread while the window's events and warm-up notices are processed, then FinishPage
// decides the run's fate.
int TwainScannerLibrary::TWAIN_AcquireToFilename(long, const std::string& path) {
  lastPaperProblem_.clear();
  // An event handled during a scan can call back in here; the second page is refused rather than
  // started.
  if (acquiring_) {
    ScannerFailure("A page was asked for while another was being scanned.");
    return kNoPage;
  }
  if (!source_ && !TWAIN_OpenDefaultSource()) return kNoPage;
  if (!runActive_ && !StartRun()) return kNoPage;

  PageResult result;
  PageFileWriter writer(path, fileOptions_);
  PageCatcher catcher(*this, writer);
  state_ = kPageReady;
  acquiring_ = true;
  try {
    RunProcessingEvents(
        desktop_,
        [&] {
          result = source_->ScanPage(catcher);
          if (result.status == PageStatus::Delivered) {
            // State 7 lasts only while writer.Finish runs on the worker thread, before the event
            // pump returns.
            state_ = kHandOver;
            writer.Finish();
          }
        },
        [this] { ShowPendingNotice(); });
  } catch (const std::bad_alloc&) {
    // Out of memory for a page is the scanner's failure, not the station's.
    acquiring_ = false;
    EndRun();
    ScannerFailure("Out of memory for a page of '" + source_->Name() + "'.");
    throw base::ComponentError("There is not enough memory for the scanned page.");
  } catch (...) {
    acquiring_ = false;
    EndRun();
    const base::ErrorReport report = base::DescribeCurrentException();
    ScannerFailure(report.description);
    throw;
  }
  // Cleared before FinishPage, so a message box it shows or an exception it throws finds no page
  // in flight.
  acquiring_ = false;
  return FinishPage(result, path);
}

// Can be called from an event processed mid-page. In that case it only sets stopAfterPage_, so the
// current page is delivered before FinishPage ends the run.
void TwainScannerLibrary::StopFeed() {
  if (!runActive_) return;
  ScannerTrace("The feed of '" + source_->Name() + "' is stopped after " + std::to_string(pagesInRun_) +
               (acquiring_ ? " page(s) and the page being scanned." : " page(s)."));
  // A page being scanned is finished and kept; the batch ends after it.
  if (acquiring_)
    stopAfterPage_ = true;
  else
    EndRun();
}

// Ends the run on every outcome except a delivered page in a multi-transfer run that should go on.
// DeviceFailure is the only outcome that throws.
int TwainScannerLibrary::FinishPage(const PageResult& result, const std::string& path) {
  const std::string name = source_->Name();
  // Settings are reloaded first, so whatever is asked of the source afterwards matches the device.
  if (result.optionsChanged) source_->ReloadOptions();
  switch (result.status) {
    case PageStatus::Delivered:
      ++pagesInRun_;
      ScannerTrace("Page " + std::to_string(pagesInRun_) + " of '" + name + "' written to " + path + ".");
      // For example, with multi-transfer on, no last-in-batch mark and no stop request, the run
      // stays active at state 6. The next call then scans without StartRun.
      if (!multiTransfer_ || result.lastInBatch || stopAfterPage_)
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
      // Kept for LastPaperProblem until the next TWAIN_AcquireToFilename clears it.
      lastPaperProblem_ = result.report;
      return kNoPage;
    case PageStatus::NotReady: {
      const bool pagesKept = pagesInRun_ > 0;
      EndRun();
      ScannerFailure("'" + name + "' was still warming up after " + Seconds(warmUpLimit_) + ".");
      TellUser("The scanner \"" + name + "\" is still warming up after " + Seconds(warmUpLimit_) +
               ".\nScan again when it is ready." + (pagesKept ? "\nThe pages scanned before it are kept." : ""));
      return kNoPage;
    }
    case PageStatus::DeviceFailure:
      EndRun();
      ScannerFailure("'" + name + "' failed: " + result.report);
      // The run is ended before throwing, so the caller finds the source back at state 4.
      throw base::ComponentError("The scanner \"" + name + "\" failed: " + result.report);
  }
  // Reached only for a status value outside the cases above.
  return kNoPage;
}

void TwainScannerLibrary::TellUser(const std::string& text) {
  desktop_.MsgBox(text, vbOKOnly + vbExclamation, base::kAppTitle);
}

// Swapping under the lock takes and empties the notice in one step, so each notice is shown at
// most once. The callback runs outside the lock, so the worker is never held up by the window.
void TwainScannerLibrary::ShowPendingNotice() {
  std::string notice;
  {
    std::lock_guard<std::mutex> lock(noticeMutex_);
    notice.swap(pendingNotice_);
  }
  if (!notice.empty() && statusLine_) statusLine_(notice);
}

}  // namespace folvex::scanner::library
