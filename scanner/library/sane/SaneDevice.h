#pragma once
// One open SANE device: its options by name, typed values, and the calls of a scan.
#include <sane/sane.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scanner/library/sane/SaneSession.h"

namespace folvex::scanner::library {

struct NumberRange {
  double minimum = 0;
  double maximum = 0;
  double quant = 0;  // 0: any value between
};

class SaneDevice {
 public:
  // Opens the device; null when SANE refuses, with SANE's reason in reason.
  static std::unique_ptr<SaneDevice> Open(std::shared_ptr<SaneSession> session, const std::string& deviceName,
                                          std::string& reason);
  ~SaneDevice();
  SaneDevice(const SaneDevice&) = delete;
  SaneDevice& operator=(const SaneDevice&) = delete;

  // Every option's descriptor, index 1 on (index 0 is the option count).
  std::vector<const SANE_Option_Descriptor*> Descriptors() const;
  // The descriptor of the named option, or null when the device has none.
  const SANE_Option_Descriptor* Option(const std::string& name) const;
  // The named option exists, is active and the program may set it.
  bool Settable(const std::string& name) const;
  bool Active(const std::string& name) const;

  // The first value of an INT or FIXED option, the text of a STRING option, a BOOL.
  std::optional<double> Number(const std::string& name) const;
  std::optional<std::string> Text(const std::string& name) const;
  std::optional<bool> Flag(const std::string& name) const;
  // False when the device refused the value (it may have rounded it: read it back).
  bool SetNumber(const std::string& name, double value);
  bool SetText(const std::string& name, const std::string& value);
  bool SetFlag(const std::string& name, bool value);

  // The constraint of an option: its list of texts, its list of numbers, its range.
  std::vector<std::string> TextChoices(const std::string& name) const;
  std::vector<double> NumberChoices(const std::string& name) const;
  std::optional<NumberRange> Range(const std::string& name) const;

  SANE_Status Start() { return sane_start(handle_); }
  SANE_Status Parameters(SANE_Parameters& parameters) { return sane_get_parameters(handle_, &parameters); }
  SANE_Status Read(SANE_Byte* buffer, SANE_Int size, SANE_Int& length) {
    return sane_read(handle_, buffer, size, &length);
  }
  void Cancel() { sane_cancel(handle_); }

 private:
  SaneDevice(std::shared_ptr<SaneSession> session, SANE_Handle handle, std::string name);
  int IndexOf(const std::string& name) const;
  bool Control(const std::string& name, void* value);

  std::shared_ptr<SaneSession> session_;  // kept until the device is closed
  SANE_Handle handle_;
  std::string name_;
};

}  // namespace folvex::scanner::library
