#pragma once
// Each page a run delivers, and the end of the run.
#include <string>

namespace folvex {
class frmScanner;
}

namespace folvex::jobs {

// One delivered page (the acquisition file at path): counted, loaded into the imaging
// control (which shows it in the preview) and saved into the job folder.
void ProcessPage(frmScanner& window, const std::string& path);
// The run is over: the window leaves the scanning state.
void OnEndTransfers(frmScanner& window);

}  // namespace folvex::jobs
