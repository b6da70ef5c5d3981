/*
 * Enables the job commands for a job state and picks the command a person needs next.
 */
#include "jobs/JobStates.h"

#include "window/frmScanner.h"

namespace folvex {

void ShowJobState(frmScanner& window, JobState state) {
  const bool ready = state == JobState::Ready;
  const bool open = state == JobState::Open;
  window.CmdStartJob.SetEnabled(ready);
  window.cmbScanTo.SetEnabled(ready);
  window.mnuSelScanner.SetEnabled(ready);
  window.mnuPrintEOJ.SetEnabled(ready);
  window.cmdAddPages.SetEnabled(open);
  window.cmdCancelScan.SetEnabled(!ready);
  window.cmdCloseJob.SetEnabled(open);
}

Control& CommandNeededNext(frmScanner& window) {
  // The order matters: Open enables both close and cancel, so close is checked first, while
  // Scanning enables only cancel.
  for (Control* command : {&window.cmdCloseJob, &window.cmdCancelScan, &window.CmdStartJob})
    if (command->Enabled()) return *command;
  return window.CmdStartJob;
}

}  // namespace folvex
