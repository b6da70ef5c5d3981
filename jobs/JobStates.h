#pragma once
// The job states as the window shows them: which job commands, menu commands and the
// "Scan to User" list can be used. Not ready is start-up's own.
namespace folvex {

class Control;
class frmScanner;

enum class JobState {
  Ready,     // no job: a new one can start
  Scanning,  // a run is under way: only "Cancel Scan"
  Open,      // pages wait: "Add Pages", "Cancel Scan" or "Close Scan Job"
};

void ShowJobState(frmScanner& window, JobState state);

// The job command a person needs next in the state the window shows: "Close Scan Job"
// once the feeder ran empty, "Cancel Scan" during a run, "Start Scan Job" when ready.
// The first of them that can be used; "Start Scan Job" while none can.
Control& CommandNeededNext(frmScanner& window);

}  // namespace folvex
