#pragma once
// Device work off the GUI thread: the work runs on a worker thread while the calling
// thread keeps processing the window's pending events.
#include <functional>

#include "ports/Desktop.h"

namespace folvex::scanner::library {

// Runs work on a worker thread and returns when it has ended, calling
// desktop.DoEvents() meanwhile (at least once), each time after beforeEvents when one
// is given. An exception thrown by work is thrown again here; one thrown on the calling
// thread waits for work to end first.
void RunProcessingEvents(Desktop& desktop, const std::function<void()>& work,
                         const std::function<void()>& beforeEvents = {});

}  // namespace folvex::scanner::library
