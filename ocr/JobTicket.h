#pragma once
// The job ticket carries outside text (the user's folder name, the typed title) in
// fields separated by ";" on one line. A value holding ";" or a line break would add or
// shift fields, so the OCR program would read the wrong user: such a job does not start.
#include <string>

#include "window/frmScanner.h"

namespace folvex::ocr {

// Why the next job's ticket cannot carry its values; empty text when it can, or when
// text recognition is off (no ticket is written then).
// title: the document title typed at the job's start.
std::string TicketRefusal(const frmScanner& form, const std::string& title);
// True when the job may start; otherwise says why in a box, before any page is scanned,
// and logs it.
bool JobTicketCarries(frmScanner& form, const std::string& title);

}  // namespace folvex::ocr
