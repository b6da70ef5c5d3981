#pragma once
// What other subsystems ask of the remote OCR watch folder: the server's list read
// again (when the OCR mode is chosen, a user is picked and a job is closed for it).
#include "ocr/OcrState.h"
#include "settings/StationFolders.h"

namespace folvex::ocr {

// Reads <server root>/Manager/WatchPath.txt (folders.sServerPath) and takes the watch
// folder with the fewest pages waiting (folders.sRemoteScanPath instead, when one is
// set): sets sWatchPath and nPagesInQueue. True when a watch folder is known afterwards.
bool CheckWatchpath(OcrState& ocr, const settings::StationFolders& folders);

}  // namespace folvex::ocr
