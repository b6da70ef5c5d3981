/*
 * Decides which kinds of source exist from Scanners.ini and opens them: SANE devices through a
 * shared SaneSession, and the virtual scanner from its own settings. The configuration is read
 * again on Open and on every listing.
 */
#include "scanner/library/SourceManager.h"

#include "scanner/library/ScannersIni.h"
#include "scanner/library/sane/SaneSource.h"
#include "scanner/library/virtual/VirtualScanner.h"

namespace folvex::scanner::library {

std::unique_ptr<SourceManager> SourceManager::Open(std::weak_ptr<SaneSession>& running) {
  const ScannersConfig config = ReadScannersConfig();
  // Acquire reuses the session held in running when there is one, so several managers share one
  // SANE session.
  std::shared_ptr<SaneSession> sane = config.saneDevices ? SaneSession::Acquire(running) : nullptr;
  // No kind of source at all: SANE left out or failing, and the virtual scanner off.
  if (!sane && !config.virtualScanner) return nullptr;
  return std::unique_ptr<SourceManager>(new SourceManager(std::move(sane)));
}

std::vector<SourceEntry> SourceManager::ListSources() {
  const ScannersConfig config = ReadScannersConfig();
  std::vector<SourceEntry> sources;
  // Both conditions are needed, because the file may turn SANE off after Open started it; such a
  // session stays held but lists no devices.
  if (sane_ && config.saneDevices)
    for (const SaneDeviceInfo& device : sane_->Devices()) sources.push_back({device.SourceName(), false, device});
  if (config.virtualScanner) sources.push_back({VirtualScannerName(), true, {}});
  return sources;
}

std::unique_ptr<ScanSource> SourceManager::OpenSource(const SourceEntry& entry, std::string& reason) {
  // The virtual scanner opens without SANE, so it works even when the manager holds no session.
  if (entry.isVirtual) return VirtualScanner::Open(ReadVirtualSettings(), reason);
  if (!sane_) {
    reason = "SANE is not running";
    return nullptr;
  }
  std::unique_ptr<SaneDevice> device = SaneDevice::Open(sane_, entry.sane.name, reason);
  if (!device) return nullptr;
  // The entry's name, not the device's own name, becomes the source's name.
  return std::make_unique<SaneSource>(std::move(device), entry.name, entry.sane.type);
}

}  // namespace folvex::scanner::library
