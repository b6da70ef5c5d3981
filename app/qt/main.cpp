// The station's program: the single-instance check, the Qt application, the ports, the
// window and its view, start-up and the event loop. The program takes no options.
#include <QApplication>

#include "base/Ports.h"
#include "base/window/frmScanner.h"
#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "app/qt/QtDesktop.h"
#include "app/qt/ScannerWindow.h"
#include "app/qt/TerminationSignals.h"
#include "jobs/imaging/PageImaging.h"
#include "printing/qt/QtPrinter.h"
#include "scanner/library/TwainScannerLibrary.h"

int main(int /*argc*/, char** argv) {
  using namespace folvex;
  LinuxPlatform platform;
  // A second copy ends before it touches anything.
  if (!platform.AcquireSingleInstance()) return 0;

  // Only the program's name reaches Qt: no argument changes what the station does.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // The station alone decides when the program ends (a box closed before the window
  // shows must not end it).
  QApplication::setQuitOnLastWindowClosed(false);

  LinuxFileSystem fileSystem;
  QtDesktop desktop;
  TwainScannerLibrary scanner;
  PageImaging imaging;
  QtPrinter printer;
  ScopedPorts ports({&platform, &desktop, &fileSystem, &scanner, &imaging, &printer});

  frmScanner window;
  // The scanner library's passing notices (a scanner warming up) go to the status line.
  scanner.SetStatusLine([&window](const std::string& text) { window.lblStatus.SetText(text); });
  ScannerWindow view(window);
  desktop.SetParentWindow(&view);
  // Logging out or Ctrl+C closes the window as the close box does.
  TerminationSignals termination([&window] { window.Unload(); });

  window.Form_Load();
  if (window.Unloaded()) return 0;
  return QApplication::exec();
}
