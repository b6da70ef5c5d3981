#include "scanner/TwainPort.h"

#include "base/Ports.h"
#include "diagnostics/StationError.h"

namespace folvex {

ScannerLibrary& Twain() {
  if (Ports().twain == nullptr) throw ComponentError("No scanner library is installed.");
  return *Ports().twain;
}

}  // namespace folvex
