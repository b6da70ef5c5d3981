// The station's program: the single-instance check, the Qt application, the station
// and the event loop. The program takes no options.
#include <QApplication>
#include <csignal>

#include "app/linux/LinuxPlatform.h"
#include "app/qt/StationProgram.h"

int main(int /*argc*/, char** argv) {
  using namespace folvex;
  // A file-size limit (ulimit -f) must fail the write that crosses it (EFBIG, reported
  // as a full disk), not kill the station with the page or file half written. Programs
  // the station starts get default signal handling back.
  std::signal(SIGXFSZ, SIG_IGN);
  LinuxPlatform platform;
  // A second copy ends before it touches anything.
  if (!platform.AcquireSingleInstance()) return 0;

  // Only the program's name reaches Qt: no argument changes what the station does.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // The station alone decides when the program ends (a box closed before the window
  // shows must not end it).
  QApplication::setQuitOnLastWindowClosed(false);

  StationProgram station(platform);
  if (!station.Start()) return 0;
  return QApplication::exec();
}
