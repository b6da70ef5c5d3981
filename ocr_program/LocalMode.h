#pragma once
// Local mode: the program the station starts from its program folder. While "Run.000"
// is in the working folder it takes every job folder of ScanTemp that the station has
// closed ("EndOfJob.000") or cancelled ("CancelJob.000"): a closed job becomes one
// searchable PDF in its user's inbox and its folder goes; a cancelled job's folder goes
// without a document; a job that cannot be made into a document moves whole to
// ScanErrors/job<M> with "OcrError.txt" saying why, and the station is told
// (",Error in Batch" in "Run.000").
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "ocr_program/Recognisers.h"
#include "ocr_program/StatusFile.h"

namespace folvex::ocr_program {

class LocalMode {
 public:
  explicit LocalMode(std::string workingFolder);
  ~LocalMode();

  // Works until "Run.000" is gone (or stop is set); looks for jobs every poll.
  int Run(std::chrono::milliseconds poll, const std::atomic<bool>* stop = nullptr);
  // One look at ScanTemp: takes every job waiting there (and every job left taken by a
  // program that was killed). Returns the number of jobs taken.
  int TakeWaitingJobs();

 private:
  void Handle(const std::string& claimed, const std::string& jobName);
  void Deliver(const std::string& folder, const std::string& jobName);
  void KeepInErrorFolder(const std::string& folder, const std::string& jobName, const std::string& reason);
  Recognisers& RecognisersFor(const std::string& language);

  std::string working_;
  std::string scanTemp_;
  StatusFile status_;
  std::map<std::string, std::unique_ptr<Recognisers>> recognisers_;
};

}  // namespace folvex::ocr_program
