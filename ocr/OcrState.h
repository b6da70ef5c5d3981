#pragma once
// The OCR side's state, written by ocr/ only: the mode chosen at start-up, the language
// of the text, the remote watch folder with the pages waiting in its queue, the local
// OCR program's status as last shown and the program files that could not be started.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ocr/OcrMode.h"
#include "settings/TextFiles.h"

namespace folvex::ocr {

// Program files, each with its version when it was last tried.
using ProgramVersions = std::map<std::string, std::optional<settings::FileVersion>>;

struct OcrState {
  OcrMode sOCRMode = OcrMode::Unchosen;
  std::string sOCRLanguage;  // "English" or "French"
  std::string sWatchPath;    // remote OCR watch folder
  int32_t nPagesInQueue = 0;
  // The local OCR program's status file as last shown in txtOCR (its path, its version
  // then and the text shown), so that an unchanged file is not read again each second.
  std::string sShownStatusPath;
  std::optional<settings::FileVersion> shownStatusVersion;
  std::string sShownStatusText;
  // The local OCR program files that could not be started, as they were then: the tick
  // tries a file again only once it has changed, so the failure is told once.
  ProgramVersions failedStarts;
};

}  // namespace folvex::ocr
