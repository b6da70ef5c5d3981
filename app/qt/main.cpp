// The station's program: the command line, the single-instance check, the Qt
// application, the station and the event loop.
#include <QApplication>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/linux/LinuxPlatform.h"
#include "app/qt/StationProgram.h"
#include "diagnostics/ExitStatus.h"

int main(int argc, char** argv) {
  using namespace folvex;
  // --help and --version are answered without a display and without touching a file.
  const app::CommandLineAnswer answer = app::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!answer.startStation) {
    std::cout << answer.out;
    std::cerr << answer.err;
    return answer.exitStatus;
  }
  // A file-size limit (ulimit -f) must fail the write that crosses it (EFBIG, reported
  // as a full disk), not kill the station with the page or file half written. Programs
  // the station starts get default signal handling back.
  std::signal(SIGXFSZ, SIG_IGN);  // cannot fail: the signal exists
  LinuxPlatform platform;
  // A second copy ends before it touches anything; the running one shows its window.
  if (!platform.AcquireSingleInstance()) {
    const bool shown = platform.ShowRunningCopy();
    std::cerr << "FolvexScan: the station already runs for this account (lock " << platform.LockPath() << ")"
              << (shown ? "; its window was brought to the front" : "") << "\n";
    return app::kExitAlreadyRunning;
  }

  platform.ProvideRuntimeFolder();

  // Only the program's name reaches Qt.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // The station alone decides when the program ends (a box closed before the window
  // shows must not end it).
  QApplication::setQuitOnLastWindowClosed(false);

  StationProgram station(platform);
  if (!station.Start()) return diagnostics::ExitStatus();
  const int status = QApplication::exec();
  return status != 0 ? status : diagnostics::ExitStatus();
}
