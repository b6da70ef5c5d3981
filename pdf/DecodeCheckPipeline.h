#pragma once
// The decode checks of a TIFF file's pages, made on worker threads while the caller goes
// on writing the PDF: the check is what costs most for a Group 4 page, and it need not
// hold up the writing, only the putting in place of the finished PDF. Each worker reads
// the file through a handle of its own and walks its pages in order (worker k checks the
// pages whose number leaves k over the number of workers), so a page's directory is read
// once by each worker whatever the number of pages. At most a few pages wait for each
// worker: the caller is held back when they are checked more slowly than written, and
// memory stays flat.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace folvex::pdf {

class DecodeCheckPipeline {
 public:
  DecodeCheckPipeline(std::string path, int workers);
  ~DecodeCheckPipeline();
  DecodeCheckPipeline(const DecodeCheckPipeline&) = delete;
  DecodeCheckPipeline& operator=(const DecodeCheckPipeline&) = delete;

  // Has page number page (from 0) checked; pages come in rising order. False once a page
  // has failed its check: a damaged file stops the writing early.
  bool Check(int page);
  // Waits for every check asked for; false when a page failed.
  bool Finish();
  // The first page (from 0) that failed its check, and why. Valid once Check or Finish
  // returned false.
  int FailedPage() const { return failedPage_; }
  const std::string& Failure() const { return failure_; }

 private:
  struct Worker {
    std::deque<int> pages;
    std::thread thread;
  };
  void Run(Worker& worker);

  static constexpr size_t kMostWaiting = 4;
  const std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Worker> workers_;
  bool finishing_ = false;
  int busy_ = 0;         // pages taken by a worker and not yet checked
  int failedPage_ = -1;  // the lowest page that failed its check
  std::string failure_;
};

}  // namespace folvex::pdf
