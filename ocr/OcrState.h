#pragma once
// The OCR side's state, written by ocr/ only: the mode chosen at start-up, the language
// of the text, and the remote watch folder with the pages waiting in its queue.
#include <cstdint>
#include <string>

#include "ocr/OcrMode.h"

namespace folvex::ocr {

struct OcrState {
  OcrMode sOCRMode = OcrMode::Unchosen;
  std::string sOCRLanguage;  // "English" or "French"
  std::string sWatchPath;    // remote OCR watch folder
  int32_t nPagesInQueue = 0;
};

}  // namespace folvex::ocr
