/*
 * Delivers a job's built documents into the inbox one by one and keeps a record of "number;name"
 * lines, so that a retried job skips the documents already delivered. RecordText reads the record
 * without following a link, and ReadRecord turns it into a map from number to name.
 * DeliverDocuments consults that map, delivers each missing document through DeliverDocument, and
 * rewrites the whole record after each success. DeliveredLine then builds the one-line summary
 * from the names and page counts.
 */
#include "ocr_program/JobDelivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "ocr_program/OfficeFolders.h"

namespace folvex::ocr_program {

namespace {

// The record as it was written: a link planted at its name in a folder other people
// write is not followed.
std::string RecordText(const std::string& record) {
  std::string text;
  // A missing record, or a link refused by O_NOFOLLOW, gives empty text, which counts as nothing
  // delivered yet.
  const int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return text;
  if (!base::ReadAll(fd, text)) text.clear();  // an unreadable record delivers every document again
  ::close(fd);  // only read: a close error loses nothing
  return text;
}

// The record's documents by number.
std::map<int, std::string> ReadRecord(const std::string& text) {
  std::map<int, std::string> delivered;
  size_t start = 0;
  while (start < text.size()) {
    // The last line may lack a line break, in which case it ends at the end of the text.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = base::WithoutLineEnds(text.substr(start, end - start));
    start = end + 1;
    const size_t semicolon = line.find(';');
    // Lines without a semicolon, or with nothing before it, are skipped; a later line for the same
    // number overwrites an earlier one.
    if (semicolon == std::string::npos || semicolon == 0) continue;
    // For example, "2;Report-001.pdf" maps document 2 to "Report-001.pdf".
    delivered[static_cast<int>(base::Val(line.substr(0, semicolon)))] = line.substr(semicolon + 1);
  }
  return delivered;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  // Puts ", " between names, e.g. {a, b} gives "a, b".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The singular is used only for exactly 1, so 0 gives "0 pages".
std::string Pages(int pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

}  // namespace

std::vector<std::string> DeliverDocuments(const JobDocuments& documents, const std::string& inbox,
                                          const std::string& title, const std::string& record) {
  // The record is read once, before any delivery; the text is then added to in memory.
  std::string recordText = RecordText(record);
  const std::map<int, std::string> before = ReadRecord(recordText);
  std::vector<std::string> names;
  for (size_t i = 0; i < documents.paths.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // Document numbers start at 1. A number already in the record adds its recorded name, so the
    // returned list still covers every document in order.
    if (const auto done = before.find(number); done != before.end()) {
      names.push_back(done->second);
      continue;
    }
    try {
      names.push_back(DeliverDocument(documents.paths[i], inbox, title));
    } catch (const std::exception& e) {
      std::string reason = "document " + std::to_string(number) + " of " + std::to_string(documents.paths.size()) +
                           " cannot be delivered: " + e.what();
      // The names listed include those taken from the record as well as those delivered in this
      // call.
      if (!names.empty()) reason += " (already delivered, not delivered again: " + Listed(names) + ")";
      throw std::runtime_error(reason);
    }
    // Each line ends in "\r\n", and the whole text is rewritten by ReplaceFile rather than
    // appended.
    recordText += std::to_string(number) + ";" + names.back() + "\r\n";
    // With a single document the record is never written, since a retry of that job has no earlier
    // document to skip.
    if (documents.paths.size() > 1 && !base::ReplaceFile(record, recordText))
      throw std::runtime_error("the record of delivered documents " + record +
                               " cannot be written (delivered: " + Listed(names) + ")");
  }
  return names;
}

std::string DeliveredLine(const std::string& job, const std::vector<std::string>& names, const JobDocuments& documents,
                          const std::string& user) {
  std::string line;
  if (names.empty()) {
    // With no names the reason depends on what the pages were: e.g. separatorSheets 2 and
    // blankPages 0 give "only separator sheets."
    const bool separators = documents.separatorSheets > 0, blank = documents.blankPages > 0;
    line = job + ": no document: the job holds " +
           (separators && blank ? "only separator sheets and blank pages."
            : separators        ? "only separator sheets."
            : blank             ? "only blank pages."
                                : "no pages.");
  } else {
    // A single document is named and more are counted, e.g. three names give "3 documents".
    const std::string what = names.size() == 1 ? names.front() : std::to_string(names.size()) + " documents";
    line = job + ": " + what + " (" + Pages(documents.Pages()) + ") delivered to " + user + ".";
  }
  // This is added in both branches, so a job of only blank pages reports them twice, in different
  // words.
  if (documents.blankPages > 0)
    line += " " + std::to_string(documents.blankPages) + (documents.blankPages == 1 ? " blank page" : " blank pages") +
            " left out.";
  return line;
}

}  // namespace folvex::ocr_program
