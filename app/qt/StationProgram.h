#pragma once
// The running station as the program puts it together: the ports on Linux, the scanner
// library, the imaging back end, the page-file operations, Qt's desktop services and printer, the window model
// and its Qt view. The program's main and the end-to-end driver both build it so.
#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "app/qt/QtDesktop.h"
#include "app/qt/ScannerWindow.h"
#include "app/qt/TerminationSignals.h"
#include "diagnostics/RunDiagnostics.h"
#include "jobs/imaging/PageImaging.h"
#include "pdf/PageFileOperations.h"
#include "ports/Ports.h"
#include "printing/qt/QtPrinter.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "window/frmScanner.h"

namespace folvex {

class StationProgram {
 public:
  // Needs a running QApplication; platform has taken the single-instance lock.
  explicit StationProgram(LinuxPlatform& platform);
  StationProgram(const StationProgram&) = delete;
  StationProgram& operator=(const StationProgram&) = delete;

  // Runs start-up; false when the station ended during it.
  bool Start();
  // A second start of the station asked for the window: it comes to the front,
  // un-minimised.
  void ShowWindowInFront();

  LinuxFileSystem fileSystem;
  QtDesktop desktop;
  scanner::library::TwainScannerLibrary scanner{desktop};
  PageImaging imaging;
  printing::qt::QtPrinter printer;
  // Their failures go to the log as the scanner library's.
  pdf::PageFileOperations pageFiles;

 private:
  // The run's debug log and exit status, the log port of the set below.
  diagnostics::RunDiagnostics diagnostics_;
  ScopedPorts ports_;

 public:
  frmScanner window;
  ScannerWindow view;

 private:
  // Logging out or Ctrl+C closes the window as the close box does; SIGUSR1 from a
  // second start shows it.
  TerminationSignals termination_;
};

}  // namespace folvex
