#pragma once
// What other subsystems ask of the job commands: the cancel the user confirmed.
namespace folvex {
class frmScanner;
}

namespace folvex::jobs {

// Cancels the open job once the user has confirmed it: its folder goes (with the OCR box
// ticked the OCR side removes it, told by "CancelJob.000"), and the window is ready for
// the next job.
void CancelJob(frmScanner& window);

}  // namespace folvex::jobs
