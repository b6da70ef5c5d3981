/*
 * Runs worker threads that each take a page under one mutex and do its work unlocked, while the
 * calling thread waits for the page numbered finished to appear in done and runs its finish. Every
 * shared counter, flag and the done map is guarded by that mutex, and each change is announced on
 * the one condition variable. A failure, whether from next or from a page's work, is stored as a
 * finish that rethrows, so it surfaces on the calling thread in page order.
 */
#include "ocr_program/PagesInOrder.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace folvex::ocr_program {

namespace {

PageFinish Rethrowing(std::exception_ptr failure) {
  return [failure] { std::rethrow_exception(failure); };
}

}  // namespace

void WorkOnPagesInOrder(int workers, int window, const NextPage& next) {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, PageFinish> done;  // by page, from 0
  int taken = 0;                   // pages taken by the workers
  int finished = 0;                // pages finished by this thread
  bool noMore = false;             // the job has no page left, or one failed
  bool stop = false;               // this thread stopped finishing: take no page

  const auto work = [&](int worker) {
    for (;;) {
      int page = 0;
      PageWork pageWork;
      {
        std::unique_lock lock(mutex);
        // With window 3 and finished at 2, pages 2, 3 and 4 may be taken; page 5 waits until page
        // 2 is finished.
        changed.wait(lock, [&] { return stop || noMore || taken - finished < window; });
        if (stop || noMore) return;
        page = taken;
        try {
          // next is called under the lock, which keeps pages taken one at a time and numbered in
          // order.
          std::optional<PageWork> nextWork = next();
          if (!nextWork) {
            noMore = true;
            changed.notify_all();
            return;
          }
          pageWork = std::move(*nextWork);
          ++taken;
        } catch (...) {
          done[page] = Rethrowing(std::current_exception());
          ++taken;
          noMore = true;
          changed.notify_all();
          return;
        }
      }
      PageFinish finish;
      bool failed = false;
      try {
        finish = pageWork(worker);
      } catch (...) {
        finish = Rethrowing(std::current_exception());
        failed = true;
      }
      std::lock_guard lock(mutex);
      done[page] = std::move(finish);
      // A failed page is the job's last: no worker takes a page after it.
      if (failed) noMore = true;
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  const auto stopWorkers = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
  };
  try {
    for (int k = 0; k < workers; ++k) threads.emplace_back(work, k);
    for (;;) {
      PageFinish finish;
      {
        std::unique_lock lock(mutex);
        // noMore alone is not enough to stop: earlier pages may still be at work, so the loop also
        // waits for finished to reach taken.
        changed.wait(lock, [&] { return done.count(finished) || (noMore && finished == taken); });
        if (!done.count(finished)) break;
        finish = std::move(done[finished]);
        done.erase(finished);
      }
      // Runs unlocked so workers keep going; if it throws, the catch stops and joins the workers
      // before rethrowing.
      finish();
      {
        std::lock_guard lock(mutex);
        ++finished;
      }
      changed.notify_all();
    }
  } catch (...) {
    stopWorkers();
    throw;
  }
  stopWorkers();
}

}  // namespace folvex::ocr_program
