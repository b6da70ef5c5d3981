// "Print Separator Page": one sheet with "END OF SCAN JOB" three times in a diagonal,
// laid between documents to mark the end of a scan job.
#include "base/AppTitle.h"
#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"
#include "window/frmScanner.h"

namespace folvex {

namespace printing {

namespace {

constexpr const char* kSeparatorText = "END OF SCAN JOB";

// Positions of the three texts in inches from the top-left of the printable area.
struct Place {
  double left, top;
};
constexpr Place kPlaces[] = {{1.5, 4}, {3.5, 5}, {5.5, 6}};

// Prints the page; false when the printer failed (reported here, the document discarded).
bool PrintSeparatorPage(Printer* printer) {
  int16_t line = 0;
  try {
    line = 1;
    if (printer == nullptr) throw base::StationError(base::kErrPrinter, "Printer error");
    printer->SetFontSize(14);
    line = 2;
    printer->SetFontName("Arial");
    for (const Place& place : kPlaces) {
      ++line;
      printer->PrintText(place.left, place.top, kSeparatorText);
    }
    line = 6;
    printer->EndDoc();
    return true;
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    // A page begun but not ended must not stay half-queued.
    try {
      if (printer != nullptr) printer->KillDoc();
    } catch (...) {
      // the printer error below is the one the user is told
    }
    Ports().desktop->MsgBox(error.number == base::kErrPrinter
                                ? "A default printer has not been selected in the Windows Printer Driver screen. "
                                  "Select a printer as the default printer and then try again."
                                : "An unknown printer error has occurred. Please consult the System Administrator.",
                            vbOKOnly, base::kAppTitle);
    diagnostics::LogWindowError("mnuPrintEOJ_Click", line, error.number, error.description);
    return false;
  }
}

}  // namespace

}  // namespace printing

void frmScanner::mnuPrintEOJ_Click() {
  bool printed = true;
  const bool finished = diagnostics::RunReported("mnuPrintEOJ_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<mnuPrintEOJ_Click>  Start.");
    step(2);
    const MsgBoxResult answer = Ports().desktop->MsgBox(
        "An END OF JOB page separator will now be printed to the current default printer. Do you wish to continue?",
        vbOKCancel, "Print Job Separator Page");
    if (answer == vbOK) printed = printing::PrintSeparatorPage(Ports().printer);
  });
  if (finished && printed) diagnostics::LogEntry(15, "</mnuPrintEOJ_Click>  End.");
}

}  // namespace folvex
