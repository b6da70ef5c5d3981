#pragma once
// The source manager: which sources there are (SANE devices, and the virtual scanner
// when Scanners.ini lists it) and the opening of one of them.
#include <memory>
#include <string>
#include <vector>

#include "scanner/library/ScanSource.h"
#include "scanner/library/sane/SaneSession.h"

namespace folvex::scanner::library {

struct SourceEntry {
  std::string name;
  bool isVirtual = false;
  SaneDeviceInfo sane;  // SANE devices only
};

class SourceManager {
 public:
  // The manager; null when it has nothing to offer: SANE failed to start (or is left
  // out) and the virtual scanner is not listed. It uses the running SANE session, or
  // starts one and leaves it in running.
  static std::unique_ptr<SourceManager> Open(std::weak_ptr<SaneSession>& running);

  std::vector<SourceEntry> ListSources();
  // The open source, or null with the reason.
  std::unique_ptr<ScanSource> OpenSource(const SourceEntry& entry, std::string& reason);

 private:
  explicit SourceManager(std::shared_ptr<SaneSession> sane) : sane_(std::move(sane)) {}
  std::shared_ptr<SaneSession> sane_;
};

}  // namespace folvex::scanner::library
