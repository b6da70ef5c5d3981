#pragma once
// The name of a scan job's document, made once when the job starts: the title typed
// then (none when no title was asked for) and the file name it gives. A job closed
// without a title gets a numbered name ("Scanner-<n>") instead.
#include <string>
#include <utility>

namespace folvex::jobs {

class JobName {
 public:
  JobName() = default;
  // title: as typed; stem: the file name it makes, without an extension.
  JobName(std::string title, std::string stem) : title_(std::move(title)), stem_(std::move(stem)) {}

  // The title as typed: the document's title in its PDF and the job ticket (empty when
  // none was typed).
  const std::string& Title() const { return title_; }
  // The file name without its extension: the numbered name once given, else the typed
  // title made into one file name.
  const std::string& Stem() const { return stem_; }
  // The name of the job's PDF: the stem + ".pdf".
  std::string PdfFile() const { return stem_ + ".pdf"; }
  // Gives the job the numbered name stem ("Scanner-<n>"); the typed title stays.
  void Number(std::string stem) { stem_ = std::move(stem); }

 private:
  std::string title_;
  std::string stem_;
};

}  // namespace folvex::jobs
