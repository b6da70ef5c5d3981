/*
 * Sends log lines to the log port. A thread that has called DeferScannerLogOnThisThread instead
 * appends its lines to a shared queue under a mutex, and FlushScannerLog later writes that queue
 * out.
 */
#include "scanner/library/ScannerLog.h"

#include <mutex>
#include <utility>
#include <vector>

#include "ports/Ports.h"

namespace folvex::scanner::library {

namespace {
std::mutex waitingMutex;
std::vector<std::pair<int16_t, std::string>> waiting;
// This flag is per thread, so deferring one worker leaves every other thread writing directly;
// nothing ever clears it.
thread_local bool deferring = false;

void WriteLine(int16_t messageType, const std::string& text) {
  // With no log port, the line is dropped.
  if (Log* log = Ports().log) log->Entry(messageType, text);
}
}  // namespace

void ScannerLog(int16_t messageType, const std::string& text) {
  if (!deferring) {
    WriteLine(messageType, text);
    return;
  }
  std::lock_guard<std::mutex> lock(waitingMutex);
  waiting.emplace_back(messageType, text);
}

void ScannerTrace(const std::string& text) { ScannerLog(15, "<ScannerLibrary>  " + text); }
void ScannerFailure(const std::string& text) { ScannerLog(1, "<ScannerLibrary>  " + text); }

void DeferScannerLogOnThisThread() { deferring = true; }

void FlushScannerLog() {
  std::vector<std::pair<int16_t, std::string>> lines;
  {
    std::lock_guard<std::mutex> lock(waitingMutex);
    // Swapping under the lock and writing after it frees the queue at once, so a worker never
    // waits for the log itself.
    lines.swap(waiting);
  }
  for (const auto& [type, text] : lines) WriteLine(type, text);
}

}  // namespace folvex::scanner::library
