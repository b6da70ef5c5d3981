#pragma once
// What other subsystems ask of the remote OCR watch folder: the server's list read
// again (when the OCR mode is chosen, a user is picked and a job is closed for it).
namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// Reads <server root>/Manager/WatchPath.txt and takes the watch folder with the fewest
// pages waiting (the remote scan root instead, when one is set): sets sWatchPath and
// nPagesInQueue. True when a watch folder is known afterwards.
bool CheckWatchpath(frmScanner& window);

}  // namespace folvex::ocr
