/*
 * Runs device work on a worker thread while the calling thread flushes the scanner log and pumps
 * window events every 20 ms until the worker sets done. An exception from the work is rethrown
 * only after the join and the final flush.
 */
#include "scanner/library/EventPump.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

namespace {
constexpr std::chrono::milliseconds kEventInterval{20};

struct JoinOnExit {
  std::thread& thread;
  ~JoinOnExit() { thread.join(); }
};
}  // namespace

void RunProcessingEvents(Desktop& desktop, const std::function<void()>& work,
                         const std::function<void()>& beforeEvents) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
  {
    std::thread worker([&] {
      DeferScannerLogOnThisThread();
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
      ended.notify_all();
    });
    // This is declared after the thread, so any exception from the pumping loop still joins the
    // worker before the locals it captured go away.
    JoinOnExit join{worker};
    std::unique_lock<std::mutex> lock(mutex);
    do {
      lock.unlock();
      FlushScannerLog();
      if (beforeEvents) beforeEvents();
      desktop.DoEvents();
      lock.lock();
    } while (!ended.wait_for(lock, kEventInterval, [&] { return done; }));
  }
  FlushScannerLog();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace folvex::scanner::library
