/*
 * Checks that pages of one TIFF file decode, on worker threads. Check queues a page number on the
 * worker chosen by page modulo worker count, and blocks while that queue already holds
 * kMostWaiting. Finish waits until every queue is empty and no worker is busy. The queues, busy_,
 * finishing_ and the lowest failed page share one mutex and one condition variable, notified on
 * every change. Each worker keeps its own read handle and only moves forward through directories,
 * so the pages given to any one worker need to rise. After a failure Check takes no more pages,
 * and Finish returns false with the lowest failing page kept.
 */
#include "pdf/DecodeCheckPipeline.h"

#include <algorithm>
#include <exception>

#include "pdf/PageImages.h"
#include "pdf/PdfError.h"
#include "pages/TiffHandle.h"

namespace folvex::pdf {

// At least one worker is made, even for zero or a negative count. The threads hold references into
// workers_, which is sized once here and never resized.
DecodeCheckPipeline::DecodeCheckPipeline(std::string path, int workers)
    : path_(std::move(path)), workers_(static_cast<size_t>(std::max(1, workers))) {
  for (Worker& worker : workers_) worker.thread = std::thread([this, &worker] { Run(worker); });
}

DecodeCheckPipeline::~DecodeCheckPipeline() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    // Pages still waiting need no check when the caller gives up on the PDF.
    for (Worker& worker : workers_) worker.pages.clear();
  }
  changed_.notify_all();
  for (Worker& worker : workers_) worker.thread.join();
}

bool DecodeCheckPipeline::Check(int page) {
  // With four workers, page 5 goes to worker 1.
  Worker& worker = workers_[static_cast<size_t>(page) % workers_.size()];
  std::unique_lock lock(mutex_);
  // Blocks to hold back a caller that runs ahead of the checks; a recorded failure wakes it and
  // ends the wait.
  changed_.wait(lock, [&] { return worker.pages.size() < kMostWaiting || failedPage_ >= 0; });
  if (failedPage_ >= 0) return false;
  worker.pages.push_back(page);
  changed_.notify_all();
  return true;
}

bool DecodeCheckPipeline::Finish() {
  std::unique_lock lock(mutex_);
  // busy_ must also be zero, since a popped page no longer shows in any queue while it is being
  // checked.
  changed_.wait(lock, [&] {
    return busy_ == 0 && std::all_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.pages.empty(); });
  });
  return failedPage_ < 0;
}

void DecodeCheckPipeline::Run(Worker& worker) {
  std::optional<pages::TiffHandle> file;
  int current = 0;
  for (;;) {
    int page = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return finishing_ || !worker.pages.empty(); });
      // Reached with an empty queue only when finishing, which ends the thread.
      if (worker.pages.empty()) return;
      page = worker.pages.front();
      worker.pages.pop_front();
      // Raised under the same lock as the pop, so Finish cannot see an empty queue and zero busy
      // while this page is still unchecked.
      ++busy_;
    }
    changed_.notify_all();
    std::string failure;
    try {
      WithPdfErrors([&] {
        if (!file) {
          // The handle is opened on the worker's first page and kept, with current as the index of
          // its current directory.
          file.emplace(pages::TiffHandle::ReadFile(path_));
          current = 0;
        }
        // From directory 0, page 3 takes three Next calls; a chain that ends first reports the
        // page missing.
        for (; current < page; ++current)
          if (!file->Next()) throw PdfError("the page is missing");
      });
      CheckTiffPageDecodes(*file);
    } catch (const std::exception& e) {  // a damaged page, or no memory for its check
      failure = e.what();
      // An exception with no message still counts as a failure.
      if (failure.empty()) failure = "the page cannot be checked";
    }
    {
      std::lock_guard lock(mutex_);
      --busy_;
      // Only the lowest failing page is kept: if page 7 fails and then page 4, the failure
      // reported is page 4's.
      if (!failure.empty() && (failedPage_ < 0 || page < failedPage_)) {
        failedPage_ = page;
        failure_ = failure;
      }
    }
    changed_.notify_all();
  }
}

}  // namespace folvex::pdf
