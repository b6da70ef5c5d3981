#pragma once
// The scanner library: the TWAIN-style operations over SANE devices and the built-in
// virtual scanner, with the TWAIN states the station tests (1 nothing loaded, 3 source
// manager open, 4 source open, 5 run starting or the device warming up, 6 a page being
// scanned and read, or the next one waiting, 7 the finished page being handed over).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ports/Desktop.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PageFile.h"
#include "scanner/library/ScanSource.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/SourceManager.h"

namespace folvex::scanner::library {

class TwainScannerLibrary : public ScannerLibrary {
 public:
  // desktop: what shows the library's boxes, the source chooser and the scanner's own
  // dialog, and processes the window's events while a device works.
  explicit TwainScannerLibrary(Desktop& desktop) : desktop_(desktop) {}
  ~TwainScannerLibrary() override;

  int TWAIN_IsAvailable() override;
  int TWAIN_GetSourceList() override;
  std::string TWAIN_NextSourceNameVB() override;
  std::string TWAIN_DefaultSourceNameVB() override;
  int TWAIN_SelectImageSource(long hwnd) override;
  int TWAIN_OpenDefaultSource() override;
  int TWAIN_State() override { return state_; }
  std::string TWAIN_SourceNameVB() override;
  int TWAIN_HasControllableUI() override;
  int TWAIN_SetIndicators(int flag) override;
  int TWAIN_CloseSource() override;
  int TWAIN_UnloadSourceManager() override;
  void TWAIN_Shutdown() override;

  int TWAIN_IsCapAvailable(int cap) override;
  CapContainer TWAIN_Get(int cap) override;

  int TWAIN_GetDuplexSupport() override;
  int TWAIN_IsDuplexEnabled() override;
  int TWAIN_EnableDuplex(int enable) override;
  int TWAIN_HasFeeder() override;
  int TWAIN_ProbablyHasFlatbed() override;
  int TWAIN_IsFeederSelected() override;
  int TWAIN_IsFeederLoaded() override;
  int TWAIN_SelectFeeder(int feeder) override;
  int TWAIN_SetPaperSize(int twss) override;
  int TWAIN_SetPixelType(int pixelType) override;
  int TWAIN_SetBitDepth(int bits) override;
  int TWAIN_GetPixelType() override;
  int TWAIN_SetResolution(double dpi) override;
  int TWAIN_SetCurrentResolution(double dpi) override;
  double TWAIN_GetCurrentResolution() override;
  int TWAIN_SetSaveFormat(int format) override;

  void TWAIN_ResetImageLayout() override;
  int TWAIN_SetTiffCompression(int pixelType, int compression) override;
  void TWAIN_SetHideUI(int hide) override { hideUI_ = hide != 0; }
  int TWAIN_SetMultiTransfer(int multi) override;
  void TWAIN_SetStopOnEmpty(int stop) override { stopOnEmpty_ = stop != 0; }
  int TWAIN_AcquireToFilename(long hwnd, const std::string& path) override;
  int TWAIN_IsDone() override { return runActive_ ? 0 : 1; }
  void StopFeed() override;
  std::string LastPaperProblem() override { return lastPaperProblem_; }

  // Where passing notices go while a page is awaited (the device warming up): the
  // window's status line. Called on the calling thread; without it they are only logged.
  void SetStatusLine(std::function<void(const std::string&)> show) { statusLine_ = std::move(show); }

 protected:
  // Opens a listed source (a test may wrap what it opens).
  virtual std::unique_ptr<ScanSource> OpenSource(const SourceEntry& entry, std::string& reason);
  // How often a warming device is asked again, and for how long at most.
  void SetWarmUpTiming(std::chrono::milliseconds poll, std::chrono::milliseconds limit) {
    warmUpPoll_ = poll;
    warmUpLimit_ = limit;
  }

 private:
  enum State : int {
    kNothingLoaded = 1,
    kManagerOpen = 3,
    kSourceOpen = 4,
    kRunStarting = 5,  // the source's own dialog may be showing, or the device warms up
    kPageReady = 6,    // a page is being scanned and read into its file, or the next one waits
    kHandOver = 7,     // the finished page's file is being closed and put in place
  };
  class PageCatcher;

  // Work with the devices that may take seconds (starting SANE, listing, opening): it
  // runs while the window keeps processing its events. False, without running it,
  // when a page is being scanned or other device work is under way.
  bool DeviceWork(const std::function<void()>& work);
  bool Busy() const { return acquiring_ || deviceWork_; }

  bool EnsureManager();
  // Lists the sources afresh (none while a page is scanned: the list is kept then).
  void ListSources();
  const SourceEntry* FindSource(const std::string& name) const;
  // The open source when its settings may change: open and no run going on.
  ScanSource* Negotiable();
  // A run has begun and not ended: the file options stay as the run found them.
  bool RunUnderWay() const { return state_ >= kRunStarting; }
  // The open source for questions; null when none is open.
  const SourceSettings* Open() const { return source_ ? &source_->Settings() : nullptr; }

  bool StartRun();
  void EndRun();
  int FinishPage(const PageResult& result, const std::string& path);
  void TellUser(const std::string& text);
  // Shows a notice left by the worker thread on the status line.
  void ShowPendingNotice();

  Desktop& desktop_;
  // SANE's session while the manager or an open source holds it: sane_init and
  // sane_exit are process-wide, and the program's one scanner library owns them.
  std::weak_ptr<SaneSession> saneSession_;
  std::unique_ptr<SourceManager> manager_;
  std::vector<SourceEntry> sources_;
  bool sourcesListed_ = false;
  size_t nextSource_ = 0;
  std::unique_ptr<ScanSource> source_;

  std::atomic<int> state_{kNothingLoaded};
  bool acquiring_ = false;   // a page is being scanned on the worker thread
  bool deviceWork_ = false;  // sources are being listed or opened on the worker thread
  bool runActive_ = false;
  bool stopAfterPage_ = false;  // the run ends once the page being scanned is delivered
  int pagesInRun_ = 0;
  std::string lastPaperProblem_;

  bool hideUI_ = false;
  bool multiTransfer_ = false;
  bool stopOnEmpty_ = true;
  PageFileOptions fileOptions_;

  std::function<void(const std::string&)> statusLine_;
  std::mutex noticeMutex_;
  std::string pendingNotice_;
  std::chrono::milliseconds warmUpPoll_{1000};
  std::chrono::milliseconds warmUpLimit_{120000};
};

}  // namespace folvex::scanner::library
