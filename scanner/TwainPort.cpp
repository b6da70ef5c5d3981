/*
 * Hands the scanner handlers the installed scanner library, and throws a component error when none
 * is installed.
 */
#include "scanner/TwainPort.h"

#include "base/StationError.h"
#include "ports/Ports.h"

namespace folvex::scanner {

ScannerLibrary& Twain() {
  if (Ports().twain == nullptr) throw base::ComponentError("No scanner library is installed.");
  return *Ports().twain;
}

}  // namespace folvex::scanner
