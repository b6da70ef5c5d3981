#pragma once
// The OCR mode, chosen once at start-up (ChooseOcrMode): Off when no OCR program is
// installed, Local for the local OCR program, Remote for the remote OCR service.
#include <string>

#include "base/window/WindowState.h"

namespace folvex::ocr {

// The mode as the log shows it: "Off", "Local" or "Remote"; empty while Unchosen.
std::string OcrModeName(OcrMode mode);

}  // namespace folvex::ocr
