#pragma once
// One scanning run, for a new job or pages added to the open one.
namespace folvex {
class frmScanner;
}

namespace folvex::jobs {

// Puts the window into the scanning state, sets the scanner up and takes pages one at a
// time into the acquisition file, each handed to ProcessPage before the next is asked
// for; the run ends in OnEndTransfers.
void Scan(frmScanner& window);

}  // namespace folvex::jobs
