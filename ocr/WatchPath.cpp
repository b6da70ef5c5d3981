// The remote OCR watch folder: the server lists its watch folders with the pages
// waiting in each, and the station takes the one with the shortest queue.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ocr/OcrState.h"
#include "ocr/WatchPath.h"
#include "ports/Ports.h"
#include "settings/PathMap.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

// Pieces of text between separators, the last piece included.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// The text as a whole number (rounded), when all of it is one that fits 32 bits.
std::optional<int32_t> WholeNumber(const std::string& text) {
  const std::string trimmed = base::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  const double rounded = std::nearbyint(value);
  if (rounded < INT32_MIN || rounded > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace

namespace ocr {

bool CheckWatchpath(OcrState& ocr, const settings::StationFolders& folders) {
  // A missing or unreadable list counts as empty; nothing here is reported, and a line
  // that fails is passed over.
  const std::string list = folders.sServerPath + "/Manager/WatchPath.txt";  // PEER-FIXED: the OCR service writes it
  const std::string text = FileExists(list) ? File2String(list) : "";
  ocr.sWatchPath.clear();
  std::string best = "999999";
  std::vector<std::string> lines = Split(text, "\r\n");
  lines.pop_back();  // text after the last line end is not read
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    diagnostics::IgnoringFailure([&] {
      std::vector<std::string> fields = Split(line, ";");
      fields[0] = settings::PathFromServerFile(fields[0], list);
      if (!Ports().fs->FolderExists(fields[0])) return;
      if (fields.size() < 2) {
        ocr.sWatchPath = fields[0];
      } else if (base::Val(fields[1]) <= base::Val(best)) {
        // Counts compare as numbers (as text "100" would sort before "20"); of equal
        // counts the later line wins.
        ocr.sWatchPath = fields[0];
        best = fields[1];
      }
    });
  }
  if (!folders.sRemoteScanPath.empty()) ocr.sWatchPath = folders.sRemoteScanPath;
  if (const auto pages = WholeNumber(best)) ocr.nPagesInQueue = *pages;
  return !ocr.sWatchPath.empty();
}

}  // namespace ocr

}  // namespace folvex
