#include "app/qt/StationProgram.h"

#include "diagnostics/ErrorReport.h"
#include "scanner/library/ScannerLog.h"

namespace folvex {

StationProgram::StationProgram(LinuxPlatform& platform)
    // The pages a close writes are the job's own, coded by the station's encoder.
    : pageFiles([](const std::string& reason) { scanner::library::ScannerFailure(reason); },
                pdf::DecodeCheck::kWrittenHere),
      ports_({&platform, &desktop, &fileSystem, &scanner, &imaging, &printer, &pageFiles, &diagnostics_}),
      view(window),
      termination_([this] { window.Unload(); }, [this] { ShowWindowInFront(); }) {
  // The scanner library's passing notices (a scanner warming up) go to the status line.
  scanner.SetStatusLine([this](const std::string& text) { window.lblStatus.SetText(text); });
  desktop.SetParentWindow(&view);
}

void StationProgram::ShowWindowInFront() {
  diagnostics::LogEntry(15, "<ShowWindowInFront>  A second start asked for the window.");
  if (!window.form.Visible()) return;
  view.setWindowState(view.windowState() & ~Qt::WindowMinimized);
  view.show();
  view.raise();
  view.activateWindow();
}

bool StationProgram::Start() {
  window.Form_Load();
  return !window.Unloaded();
}

}  // namespace folvex
