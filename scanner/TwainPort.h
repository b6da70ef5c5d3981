#pragma once
// The scanner library as the scanner handlers reach it.
#include "ports/ScannerLibrary.h"

namespace folvex::scanner {

// The installed scanner library; a failure (reported by the calling handler) when the
// program runs without one.
ScannerLibrary& Twain();

}  // namespace folvex::scanner
