/*
 * Starts SANE's process-wide library once and shares it. Acquire hands back the session still
 * alive in running, or calls sane_init and stores a new session there. The destructor calls
 * sane_exit when the last shared owner lets go. Devices copies what sane_get_devices reports into
 * plain strings.
 */
#include "scanner/library/sane/SaneSession.h"

#include <sane/sane.h>

#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

std::shared_ptr<SaneSession> SaneSession::Acquire(std::weak_ptr<SaneSession>& running) {
  // lock gives null once every owner has released the session, so a later caller runs sane_init
  // again.
  if (auto session = running.lock()) return session;
  SANE_Int version = 0;
  const SANE_Status status = sane_init(&version, nullptr);
  if (status != SANE_STATUS_GOOD) {
    ScannerFailure(std::string("sane_init failed: ") + sane_strstatus(status));
    return nullptr;
  }
  // new is used because the constructor is private and std::make_shared cannot reach it.
  std::shared_ptr<SaneSession> session(new SaneSession);
  running = session;
  return session;
}

SaneSession::~SaneSession() { sane_exit(); }

std::vector<SaneDeviceInfo> SaneSession::Devices() {
  const SANE_Device** list = nullptr;
  // SANE_FALSE for local_only asks backends for network devices as well.
  const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
  std::vector<SaneDeviceInfo> devices;
  if (status != SANE_STATUS_GOOD) {
    ScannerFailure(std::string("sane_get_devices failed: ") + sane_strstatus(status));
    return devices;
  }
  for (; list && *list; ++list) {
    const SANE_Device& d = **list;
    // Null fields become empty strings, because building a std::string from a null pointer is
    // undefined.
    devices.push_back({d.name ? d.name : "", d.vendor ? d.vendor : "", d.model ? d.model : "", d.type ? d.type : ""});
  }
  return devices;
}

}  // namespace folvex::scanner::library
