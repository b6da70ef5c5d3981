#pragma once
// The job states as the window shows them: which job commands, menu commands and the
// "Scan to User" list can be used. Not ready is start-up's own.
namespace folvex {

class frmScanner;

enum class JobState {
  Ready,     // no job: a new one can start
  Scanning,  // a run is under way: only "Cancel Scan"
  Open,      // pages wait: "Add Pages", "Cancel Scan" or "Close Scan Job"
};

void ShowJobState(frmScanner& window, JobState state);

}  // namespace folvex
