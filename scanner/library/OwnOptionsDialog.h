#pragma once
// The scanner's own dialog: the source's settings shown through the desktop, with
// Scan and Cancel, before the first page of a run.
#include "ports/Desktop.h"
#include "scanner/library/ScanSource.h"

namespace folvex::scanner::library {

// Shows the dialog through the desktop and applies every value the user changed. False
// for Cancel.
bool RunOwnOptionsDialog(Desktop& desktop, ScanSource& source);

}  // namespace folvex::scanner::library
