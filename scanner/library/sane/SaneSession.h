#pragma once
// The process's SANE session. sane_init and sane_exit are process-wide, so every user
// shares one session: it starts with the first and ends (sane_exit) with the last. The
// scanner library that the program's composition root owns keeps the running session.
#include <memory>
#include <string>
#include <vector>

namespace folvex::scanner::library {

struct SaneDeviceInfo {
  std::string name;  // the device name sane_open takes, e.g. "test:0"
  std::string vendor;
  std::string model;
  std::string type;  // "flatbed scanner", "sheetfed scanner", ...

  // The name the station shows: vendor, model and the device name in brackets.
  std::string SourceName() const { return vendor + " " + model + " (" + name + ")"; }
};

class SaneSession {
 public:
  // The running session, started (and left in running) if there is none; null when
  // sane_init fails.
  static std::shared_ptr<SaneSession> Acquire(std::weak_ptr<SaneSession>& running);
  ~SaneSession();
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;

  // The devices SANE finds now, local and on the network.
  std::vector<SaneDeviceInfo> Devices();

 private:
  SaneSession() = default;
};

}  // namespace folvex::scanner::library
