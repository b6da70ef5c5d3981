// folvex-scan-setup scanner list | default NAME: the sources the scanner library lists
// and the default source in Scanners.ini.
#include <algorithm>

#include "app/setup/SetupCommands.h"
#include "scanner/library/ScannersIni.h"
#include "scanner/library/virtual/VirtualSettings.h"

namespace folvex::app {

int RunScannerList(std::ostream& out, std::ostream& /*err*/) {
  const scanner::library::ScannersConfig config = scanner::library::ReadScannersConfig();
  // When no scanner system is there, the list is taken as empty.
  const std::vector<std::string> names = ListedSources().value_or(std::vector<std::string>{});
  for (const std::string& name : names)
    out << name << (name == config.defaultSource ? "   (default source)" : "") << "\n";
  if (!config.virtualScanner)
    out << scanner::library::VirtualScannerName() << "   (built in; not listed until it is the default)\n";
  if (!config.saneDevices)
    out << "SANE devices are left out: delete SaneDevices=0 from " << scanner::library::ScannersIniPath() << "\n";
  // Also printed when no scanner system answered at all, as that case gives an empty list too.
  if (names.empty() && config.saneDevices) out << "SANE lists no device (scanimage -L asks it too)\n";
  return 0;
}

int RunScannerDefault(const std::string& name, std::ostream& out, std::ostream& err) {
  // The virtual name is accepted without being listed, because it is not listed until the key
  // below is set.
  const bool isVirtual = name == scanner::library::VirtualScannerName();
  if (!isVirtual) {
    const std::vector<std::string> names = ListedSources().value_or(std::vector<std::string>{});
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      err << "folvex-scan-setup: '" << name << "' is not listed; folvex-scan-setup scanner list shows the names\n";
      return kSetupFailed;
    }
  }
  // The virtual scanner is listed only when Scanners.ini says so.
  if ((isVirtual && !scanner::library::WriteScannersKey("Scanners", "VirtualScanner", "1")) ||
      !scanner::library::WriteDefaultSource(name)) {
    err << "folvex-scan-setup: " << scanner::library::ScannersIniPath() << " could not be written\n";
    return kSetupFailed;
  }
  out << "Default source: " << name << " (in " << scanner::library::ScannersIniPath() << ")\n";
  return 0;
}

}  // namespace folvex::app
