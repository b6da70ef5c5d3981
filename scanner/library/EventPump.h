#pragma once
// Device work off the GUI thread: the work runs on a worker thread while the calling
// thread keeps processing the window's pending events.
#include <functional>

namespace folvex {

// Runs work on a worker thread and returns when it has ended, calling
// Ports().desktop->DoEvents() meanwhile (at least once). An exception thrown by work
// is thrown again here; one thrown by DoEvents waits for work to end first.
void RunProcessingEvents(const std::function<void()>& work);

}  // namespace folvex
