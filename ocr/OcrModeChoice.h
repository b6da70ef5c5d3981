#pragma once
// The OCR mode the station chooses once at start-up, and why: the remote scan root
// set, the local OCR module in the program folder, a watch folder on the server's list,
// first match winning. Start-up and the administrator's check both ask it.
#include <functional>
#include <string>

#include "ocr/OcrMode.h"

namespace folvex::ocr {

// In the program folder: its presence means a local OCR engine.
inline constexpr const char* kLocalOcrModule = "RTK.dll";  // PEER-FIXED: the OCR package installs it

struct OcrModeChoice {
  OcrMode mode = OcrMode::Off;
  bool boxTicked = true;  // the OCR check box at start-up (Remote by watch folder: unticked)
  std::string reason;     // what decided it, for people
};

// watchFolderFound is asked only when neither of the first two decides.
OcrModeChoice ChooseOcrModeFor(const std::string& remoteScanPath, const std::string& programFolder,
                               const std::function<bool()>& watchFolderFound);

}  // namespace folvex::ocr
