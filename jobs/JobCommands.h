#pragma once
// What other subsystems ask of the job commands: the cancel the user confirmed, and the
// cancel asked for with "Cancel Scan" put to the user at the window's tick.
namespace folvex {
class frmScanner;
}

namespace folvex::jobs {

// Cancels the open job once the user has confirmed it: its folder goes (with the OCR box
// ticked the OCR side removes it, told by "CancelJob.000"), and the window is ready for
// the next job.
void CancelJob(frmScanner& window);
// A cancel asked for outside a run: asks the user whether to cancel the job, and cancels
// it on yes. The request is taken before asking: ticks that run while the question is
// open (and while the cancel itself waits) neither ask again nor cancel again.
void AskPendingCancel(frmScanner& window);

}  // namespace folvex::jobs
