// The one-second tick: the OCR side's status in txtOCR, the local OCR program kept
// running, a pending cancel turned into a question, and the progress bar of a transfer.
#include <cctype>
#include <string>
#include <vector>

#include "base/AppTitle.h"
#include "base/Ports.h"
#include "base/Text.h"
#include "base/window/frmScanner.h"
#include "diagnostics/Reported.h"
#include "ocr/HandOff.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

constexpr int kTransferPending = 6;  // TWAIN state while pages are being scanned
constexpr int kBarStep = 485;        // twips the progress bar grows each tick
constexpr const char* kQueuedLine = "Job has been queued\r\n";

bool EndsWithIgnoreCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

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

// The entry of folder named name, letter case ignored (the exact name first); empty
// text when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name, bool isFolder) {
  FileSystem& fs = *Ports().fs;
  const std::string exact = folder + "/" + name;
  if (isFolder ? fs.FolderExists(exact) : fs.FileExists(exact)) return exact;
  std::vector<std::string> entries;
  try {
    entries = isFolder ? fs.ListFolders(folder) : fs.ListFiles(folder);
  } catch (...) {
    return "";  // an unreadable folder holds nothing that can be found
  }
  for (const std::string& entry : entries)
    if (EqualsIgnoreCase(entry, name)) return folder + "/" + entry;
  return "";
}

// The remote OCR service removes the marker of the signed-in user's queue folder once
// it has taken the queued job.
bool QueueMarkerPresent(const std::string& watchPath) {
  const std::string queue = FindIgnoringCase(watchPath, CurrentUser(), true);
  return !queue.empty() && !FindIgnoringCase(queue, kQueueMarker, false).empty();
}

}  // namespace

void frmScanner::Timer1_Timer() {
  const bool answered = RunReported("Timer1_Timer", [&](Step& step) {
    step(1);
    Ports().desktop->DoEvents();
    step(2);
    UpdateMessage();
    step(3);
    if (TextRecognitionLocallyOn(*this)) {
      LaunchLocalOcr(false);
    } else {
      const std::string marker = sTempSettingsPath + "/" + kRunMarker;
      IgnoringFailure([&] { Ports().fs->DeleteFile(marker); });
    }
    step(4);
    if (bCancelRequested) {
      if (Ports().desktop->MsgBox("Are you sure that you want to cancel the current scan job?", vbYesNo,
                                  kAppTitle) == vbYes)
        CancelJob();
      UpdateMessage();
      bCancelRequested = false;
    }
  });
  if (!answered) return;

  // The progress bar: failures are ignored.
  IgnoringFailure([&] {
    ScannerLibrary* twain = Ports().twain;
    if (twain != nullptr && twain->TWAIN_State() == kTransferPending) {
      Probar.SetVisible(true);
      if (nTimerTicks > 8) nTimerTicks = 0;
      lblStatus.SetText("Scanning Page " + std::to_string(nScanPageCount + 1));
      if (nTimerTicks == 0) Probar.SetWidth(1);
      Probar.SetWidth(Probar.GetPlace().width + kBarStep);
      ++nTimerTicks;
    } else {
      nTimerTicks = 0;
      Probar.SetVisible(false);
    }
  });
}

// Every failure inside is ignored: a missing or unreadable file counts as absent.
void frmScanner::UpdateMessage() {
  const bool local = EqualsIgnoreCase(sOCRMode, "Local");
  IgnoringFailure([&] {
    const std::string message = sTempSettingsPath + "/" + kOcrMessageFile;
    if (local && FileExists(message)) txtOCR.SetText(File2String(message));
  });
  IgnoringFailure([&] {
    if (!EqualsIgnoreCase(sOCRMode, "Remote") || QueueMarkerPresent(sWatchPath)) return;
    const std::string& text = txtOCR.Text();
    if (!text.empty() && !EndsWithIgnoreCase(text, kQueuedLine)) txtOCR.SetText(text + kQueuedLine);
  });
  IgnoringFailure([&] {
    const std::string marker = sTempSettingsPath + "/" + kRunMarker;
    if (chkOCR.Value() != 1 || !local || !FileExists(marker)) return;
    const std::string text = File2String(marker);
    if (!ContainsIgnoreCase(text, "Error in Batch")) return;
    Pause(2);
    String2File(RemoveAllIgnoreCase(text, ",Error in Batch"), marker);
  });
}

}  // namespace folvex
