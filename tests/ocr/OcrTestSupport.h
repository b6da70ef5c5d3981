#pragma once
// A fixture for the OCR hand-off tests: the station's window on a working folder of the
// test's own, the stand-in OCR program installed in the program folder, what that
// program wrote in its journal, and the end of every copy of it a test started.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scanner/library/TwainScannerLibrary.h"
#include "tests/scanner/ScannerTestSupport.h"
#include "window/frmScanner.h"

namespace folvex::test {

using namespace std::chrono_literals;

// Waits until condition holds, checking every 20 ms; its last answer.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
// True once the process has ended and been collected (no zombie left).
bool ProcessGone(pid_t pid);

// Counts the completed writes of one file (inotify), written in place or renamed into
// place: each String2File is one.
class WriteCounter {
 public:
  WriteCounter(const std::string& folder, const std::string& name);
  ~WriteCounter();
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;
  int Count();

 private:
  int fd_ = -1;
  std::string name_;
  int count_ = 0;
};

class OcrTest : public ScannerTest {
 protected:
  OcrTest();
  ~OcrTest() override;

  // Copies the stand-in OCR program into folder (the program folder when empty) as name,
  // with RTK.dll beside it; its path.
  std::string InstallStandIn(const std::string& name = "FolvexOcr.exe", const std::string& folder = "");
  // Writes an executable "#!/bin/sh" FolvexOcr.exe into the program folder, with RTK.dll
  // beside it, that notes its start in the journal as the stand-in does, then runs body.
  std::string InstallScript(const std::string& body);
  // The lines of the journal of the stand-in installed in folder (the program folder
  // when empty).
  std::vector<std::string> JournalLines(const std::string& folder = "") const;
  // Process ids of the stand-ins that have started from folder, in order.
  std::vector<pid_t> StartedStandIns(const std::string& folder = "") const;
  // Waits until count stand-ins have started from folder; their ids.
  std::vector<pid_t> WaitForStandIns(size_t count, const std::string& folder = "");

  // Sets the OCR mode and the check box.
  void SetOcrState(ocr::OcrMode mode, bool ticked);
  void SetLocalOcrOn() { SetOcrState(ocr::OcrMode::Local, true); }
  // Makes the virtual scanner the default source, with these [VirtualScanner] lines, and
  // gives the station the scanner library twain.
  void UseVirtualScanner(const std::string& virtualScannerLines = "");

  std::string work;      // the working folder, sTempSettingsPath
  std::string scanTemp;  // the scan work folder, sTempPath
  frmScanner form;
  scanner::library::TwainScannerLibrary twain{desktop};
  std::vector<std::string> standInFolders_;

 private:
  std::unique_ptr<ScopedPorts> withScanner_;
};

}  // namespace folvex::test
