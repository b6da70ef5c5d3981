#pragma once
// The station's debug log as the adapters write to it (the scanner library and the
// libraries below it), so that they need nothing of the station's diagnostics.
#include <cstdint>
#include <string>

namespace folvex {

class Log {
 public:
  virtual ~Log() = default;
  // One line of the given message type (1 failures and notices, 15 traces).
  virtual void Entry(int16_t messageType, const std::string& text) = 0;
};

}  // namespace folvex
