#pragma once
// Log lines of the scanner library and of the libraries below it (SANE, libtiff,
// libjpeg). The log belongs to the GUI thread: a line written on a worker thread
// waits there until the GUI thread takes it over.
#include <cstdint>
#include <string>

namespace folvex {

void ScannerLog(int16_t messageType, const std::string& text);
// The library's own lines, marked "<ScannerLibrary>": traces (type 15) and failures
// (type 1).
void ScannerTrace(const std::string& text);
void ScannerFailure(const std::string& text);

// Makes the lines of the calling (worker) thread wait for FlushScannerLog.
void DeferScannerLogOnThisThread();
// Writes the waiting lines into the log; called on the GUI thread.
void FlushScannerLog();

}  // namespace folvex
