/*
 * Keeps the last twelve recorded lines plus the work in hand, and rewrites the whole status file
 * after every Show or Record; MarkBatchError appends to the run marker only when it can be read.
 */
#include "ocr_program/StatusFile.h"

#include <unistd.h>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "handoff/HandOff.h"

namespace folvex::ocr_program {

namespace {

constexpr size_t kLinesKept = 12;

}  // namespace

StatusFile::StatusFile(std::string workingFolder) : folder_(std::move(workingFolder)) {}

void StatusFile::Show(const std::string& current) {
  current_ = current;
  Write();
}

void StatusFile::Record(const std::string& line) {
  kept_.push_back(line);
  while (kept_.size() > kLinesKept) kept_.pop_front();
  // A recorded line ends the work in hand, so its progress line disappears; a thirteenth record
  // drops the oldest.
  current_.clear();
  Write();
}

void StatusFile::Write() {
  std::string text;
  for (const std::string& line : kept_) text += line + "\r\n";
  if (!current_.empty()) text += current_ + "\r\n";
  // The status is for show: a status that cannot be written stops no job.
  base::ReplaceFile(folder_ + "/" + handoff::kOcrMessageFile, text);
}

void StatusFile::MarkBatchError() {
  const std::string run = folder_ + "/" + handoff::kRunMarker;
  // An unreadable or absent marker is left alone, never created.
  if (const std::optional<std::string> text = base::ReadWholeFile(run))
    base::ReplaceFile(run, *text + ",Error in Batch");
}

}  // namespace folvex::ocr_program
