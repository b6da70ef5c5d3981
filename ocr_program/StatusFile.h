#pragma once
// What the local OCR program tells the station through the working folder:
// "MessageSC.txt", its progress, which the station shows in its OCR box (the last lines
// of what happened and the work in hand, CR LF line ends, replaced whole at each change so
// that the station never reads half of it), and ",Error in Batch" added to "Run.000" when
// a job failed.
#include <deque>
#include <string>

namespace folvex::ocr_program {

class StatusFile {
 public:
  explicit StatusFile(std::string workingFolder);
  // The work in hand, shown below the lines kept; empty for none.
  void Show(const std::string& current);
  // A line kept (a job delivered, cancelled or failed).
  void Record(const std::string& line);
  // Adds ",Error in Batch" to Run.000 when it exists (it is the station's: never created).
  void MarkBatchError();

 private:
  void Write();

  std::string folder_;
  std::deque<std::string> kept_;
  std::string current_;
};

}  // namespace folvex::ocr_program
