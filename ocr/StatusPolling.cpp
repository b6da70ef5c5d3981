// The OCR status in txtOCR on each tick of the window's timer (app/WindowTimer.cpp).
#include "ocr/StatusPolling.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "handoff/HandOff.h"
#include "ocr/OcrMode.h"
#include "ocr/OcrState.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "settings/UserFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr const char* kQueuedLine = "Job has been queued\r\n";

std::string RemoveAllIgnoreCase(const std::string& text, const std::string& part) {
  std::string lowerText = text;
  std::string lowerPart = part;
  for (std::string* s : {&lowerText, &lowerPart})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest;
  size_t from = 0;
  for (size_t at; (at = lowerText.find(lowerPart, from)) != std::string::npos; from = at + part.size())
    rest += text.substr(from, at - from);
  return rest + text.substr(from);
}

// The file of folder named name, letter case ignored (the exact name first).
bool FileExistsIgnoringCase(const std::string& folder, const std::string& name) {
  FileSystem& fs = *Ports().fs;
  if (fs.FileExists(folder + "/" + name)) return true;
  try {
    for (const std::string& entry : fs.ListFiles(folder))
      if (base::EqualsIgnoreCase(entry, name)) return true;
  } catch (...) {
    // an unreadable folder holds nothing that can be found
  }
  return false;
}

// The remote OCR service removes the marker of the signed-in user's queue folder once
// it has taken the queued job.
bool QueueMarkerPresent(const std::string& watchPath) {
  const auto queue = settings::FindUserFolder(watchPath, CurrentUser(), "");
  return queue && FileExistsIgnoringCase(watchPath + "/" + *queue, handoff::kQueueMarker);
}

// The most the OCR box holds: a text box of the window takes at most 64 KB of text, and
// the OCR program's status file may have grown far beyond that.
constexpr size_t kOcrBoxBytes = 65535;

}  // namespace

namespace ocr {

// Every failure inside is ignored: a missing or unreadable file counts as absent.
void UpdateMessage(frmScanner& w) {
  const bool local = w.ocrState.sOCRMode == OcrMode::Local;
  diagnostics::IgnoringFailure([&] {
    const std::string message = w.folders.sTempSettingsPath + "/" + handoff::kOcrMessageFile;
    if (!local || !FileExists(message)) return;
    OcrState& state = w.ocrState;
    const std::optional<settings::FileVersion> version = settings::VersionOf(message);
    if (version && state.sShownStatusPath == message && state.shownStatusVersion == version &&
        w.txtOCR.Text() == state.sShownStatusText)
      return;
    w.txtOCR.SetText(settings::FileStart(message, kOcrBoxBytes));
    state.sShownStatusPath = message;
    state.shownStatusVersion = version;
    state.sShownStatusText = w.txtOCR.Text();
  });
  diagnostics::IgnoringFailure([&] {
    if (w.ocrState.sOCRMode != OcrMode::Remote || QueueMarkerPresent(w.ocrState.sWatchPath)) return;
    const std::string& text = w.txtOCR.Text();
    if (!text.empty() && !base::EndsWithIgnoreCase(text, kQueuedLine)) w.txtOCR.SetText(text + kQueuedLine);
  });
  diagnostics::IgnoringFailure([&] {
    const std::string marker = w.folders.sTempSettingsPath + "/" + handoff::kRunMarker;
    if (ocr::ChosenMode(w) != OcrMode::Local || !FileExists(marker)) return;
    const std::string text = File2String(marker);
    if (!base::ContainsIgnoreCase(text, "Error in Batch")) return;
    Pause(2);
    String2File(RemoveAllIgnoreCase(text, ",Error in Batch"), marker);
  });
}

}  // namespace ocr

}  // namespace folvex
