#pragma once
// Log lines of the scanner library and of the libraries below it (SANE, libtiff,
// libjpeg). The log belongs to the GUI thread: a line written on a worker thread
// waits there until the GUI thread takes it over.
#include <cstdint>
#include <string>

namespace folvex::scanner::library {

void ScannerLog(int16_t messageType, const std::string& text);
// The library's own lines, marked "<ScannerLibrary>": traces (type 15), failures and
// notices (type 1).
void ScannerTrace(const std::string& text);
void ScannerFailure(const std::string& text);
// A notice of the library's (type 1): something the user should know of, not a failure.
inline void ScannerNotice(const std::string& text) { ScannerFailure(text); }

// Makes the lines of the calling (worker) thread wait for FlushScannerLog.
void DeferScannerLogOnThisThread();
// Writes the waiting lines into the log; called on the GUI thread.
void FlushScannerLog();

}  // namespace folvex::scanner::library
