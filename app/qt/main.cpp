// The station's program: the Qt application, the ports, the window, start-up and the
// event loop.
#include <QApplication>

#include "app/Ports.h"
#include "app/frmScanner.h"
#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "app/qt/QtDesktop.h"
#include "scanner/library/TwainScannerLibrary.h"

int main(int argc, char** argv) {
  using namespace folvex;
  LinuxPlatform platform;
  // A second copy ends before it touches anything.
  if (!platform.AcquireSingleInstance()) return 0;

  QApplication app(argc, argv);
  LinuxFileSystem fileSystem;
  QtDesktop desktop;
  TwainScannerLibrary scanner;
  ScopedPorts ports({&platform, &desktop, &fileSystem, &scanner});

  frmScanner window;
  window.Form_Load();
  if (window.Unloaded()) return 0;
  return QApplication::exec();
}
