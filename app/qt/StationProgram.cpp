#include "app/qt/StationProgram.h"

#include "scanner/library/ScannerLog.h"

namespace folvex {

StationProgram::StationProgram(LinuxPlatform& platform)
    : pageFiles([](const std::string& reason) { ScannerFailure(reason); }),
      ports_({&platform, &desktop, &fileSystem, &scanner, &imaging, &printer, &pageFiles}),
      view(window),
      termination_([this] { window.Unload(); }) {
  // The scanner library's passing notices (a scanner warming up) go to the status line.
  scanner.SetStatusLine([this](const std::string& text) { window.lblStatus.SetText(text); });
  desktop.SetParentWindow(&view);
}

bool StationProgram::Start() {
  window.Form_Load();
  return !window.Unloaded();
}

}  // namespace folvex
